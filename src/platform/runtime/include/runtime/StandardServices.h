#pragma once
// The engine services every run of the game has, added in one place and one order: the order in
// which the engine calls their frame hooks. The program, the test fixtures and the benchmarks all
// get their services here, so each of them runs the frame the player gets.
//
//   input       applies the events queued since the last frame
//   UI          lays out the canvases and routes the frame's pointer presses (controls act before
//               the components' OnFrame)
//   audio       advances the voices
//   physics     fixed steps; trigger and contact events after each step
//   navigation  moves the agents after the components' OnFrame
//   tweens
//   animation   samples the clips after the components' OnFrame
//   movie       takes the picture of a full-screen movie that is due (decoded with a window; only
//               timed headless), so the renderer draws it over everything in the same frame
//   ads         the simulated ad networks: hands due loads to their worker, runs the ad page that
//               is up (its countdown and its buttons, read past the game's input hold), and waits
//               at the frame's end for the worker's answers
//   renderer    last: the GL renderer on a window, else the null renderer
#include <cstdint>
#include <functional>
#include <memory>

#include "audio/AudioBackend.h"
#include "nav/NavMeshSystem.h"
#include "render/GLRenderer.h"

namespace eng {

class Engine;
class Window;
class InputSystem;
class AudioSystem;
class PhysicsWorld;
class TweenSystem;
class AnimationSystem;
class MoviePlayer;
class RenderSystem;
namespace sdk {
class AdService;
}
class NullRenderer;
namespace ui {
class UISystem;
}

// One bit per standard service, in their order.
enum class StandardService : uint32_t {
  Input = 1u << 0,
  UI = 1u << 1,
  Audio = 1u << 2,
  Physics = 1u << 3,
  Navigation = 1u << 4,
  Tweens = 1u << 5,
  ClipPlayer = 1u << 6,
  Movie = 1u << 7,
  Ads = 1u << 8,
  Renderer = 1u << 9,
};
inline constexpr uint32_t kAllStandardServices = 0x3ffu;
constexpr uint32_t operator|(StandardService a, StandardService b) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b);
}
constexpr uint32_t operator|(uint32_t a, StandardService b) { return a | static_cast<uint32_t>(b); }
const char* StandardServiceName(StandardService s);  // "input", "ui", ... "movie", "ads", "renderer"

struct StandardServiceOptions {
  // The services to add (the others are left out, the order stays): for a unit test that must run
  // without one of them. The program adds all.
  uint32_t services = kAllStandardServices;
  // With a window the GL renderer draws into it and the screen takes its drawable size; without,
  // the null renderer stands in with `width` x `height`.
  Window* window = nullptr;
  GLRendererOptions gl;
  int width = 1280;
  int height = 720;
  // Null: the null backend (no device; plays are recorded all the same).
  std::unique_ptr<AudioBackend> audioBackend;
  NavMeshSystemOptions navigation;
  // Called after each service is added, with it; tests put their probes between the services.
  std::function<void(Engine&, StandardService)> afterEach;
};

// What was added; null for the services left out.
struct StandardServices {
  InputSystem* input = nullptr;
  ui::UISystem* ui = nullptr;
  AudioSystem* audio = nullptr;
  PhysicsWorld* physics = nullptr;
  NavMeshSystem* navigation = nullptr;
  TweenSystem* tweens = nullptr;
  AnimationSystem* animation = nullptr;
  MoviePlayer* movie = nullptr;
  sdk::AdService* ads = nullptr;
  RenderSystem* renderer = nullptr;
  NullRenderer* nullRenderer = nullptr;  // without a window
  GLRenderer* gl = nullptr;              // with a window
};

// Adds the standard services to a new engine, in their order.
StandardServices AddStandardServices(Engine& engine, StandardServiceOptions options = {});

}  // namespace eng
