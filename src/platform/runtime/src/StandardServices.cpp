/*
 * Turns a mask of wanted services into AddService calls on an engine and returns the pointers.
 * Each block tests its bit, stores the pointer and then runs the afterEach callback. The sequence
 * of the blocks is the order of registration, so moving one changes the frame. Whether a window is
 * given decides the movie mode and the kind of renderer.
 */
#include "runtime/StandardServices.h"

#include "anim/AnimationSystem.h"
#include "audio/AudioSystem.h"
#include "core/Engine.h"
#include "input/Input.h"
#include "physics/PhysicsWorld.h"
#include "render/NullRenderer.h"
#include "render/Window.h"
#include "sdk/ads/AdService.h"
#include "tween/Tween.h"
#include "ui/UISystem.h"
#include "video/MoviePlayer.h"

namespace eng {

const char* StandardServiceName(StandardService s) {
  switch (s) {
    case StandardService::Input: return "input";
    case StandardService::UI: return "ui";
    case StandardService::Audio: return "audio";
    case StandardService::Physics: return "physics";
    case StandardService::Navigation: return "navigation";
    case StandardService::Tweens: return "tweens";
    case StandardService::ClipPlayer: return "animation";
    case StandardService::Movie: return "movie";
    case StandardService::Ads: return "ads";
    case StandardService::Renderer: return "renderer";
  }
  // Reached by a value that is no single service, such as several bits cast together.
  return "?";
}

// The options come by value because the audio backend in them is moved out; a caller with a named
// options object must move it in.
StandardServices AddStandardServices(Engine& engine, StandardServiceOptions o) {
  StandardServices s;
  // Input | Physics is 1 + 8 = 9, which lets just those two blocks run.
  auto wanted = [&](StandardService which) { return (o.services & static_cast<uint32_t>(which)) != 0; };
  auto added = [&](StandardService which) {
    if (o.afterEach) o.afterEach(engine, which);
  };
  if (wanted(StandardService::Input)) {
    s.input = engine.AddService<InputSystem>();
    added(StandardService::Input);
  }
  if (wanted(StandardService::UI)) {
    s.ui = engine.AddService<ui::UISystem>();
    added(StandardService::UI);
  }
  if (wanted(StandardService::Audio)) {
    // Ownership of the backend moves to this call. When audio is left out, the backend is
    // destroyed with the options.
    s.audio = engine.AddService<AudioSystem>(std::move(o.audioBackend));
    added(StandardService::Audio);
  }
  if (wanted(StandardService::Physics)) {
    s.physics = engine.AddService<PhysicsWorld>();
    added(StandardService::Physics);
  }
  if (wanted(StandardService::Navigation)) {
    s.navigation = engine.AddService<NavMeshSystem>(o.navigation);
    added(StandardService::Navigation);
  }
  if (wanted(StandardService::Tweens)) {
    s.tweens = engine.AddService<TweenSystem>();
    added(StandardService::Tweens);
  }
  if (wanted(StandardService::ClipPlayer)) {
    s.animation = engine.AddService<AnimationSystem>();
    added(StandardService::ClipPlayer);
  }
  if (wanted(StandardService::Movie)) {
    s.movie = engine.AddService<MoviePlayer>(o.window ? MoviePlayer::Mode::Pictures : MoviePlayer::Mode::LengthOnly);
    added(StandardService::Movie);
  }
  if (wanted(StandardService::Ads)) {
    s.ads = engine.AddService<sdk::AdService>();
    added(StandardService::Ads);
  }
  if (wanted(StandardService::Renderer)) {
    if (o.window) {
      // One object fills both the general and the specific pointer; nullRenderer stays null.
      s.renderer = s.gl = engine.AddService<GLRenderer>(*o.window, o.gl);
      // Screen gets the content area without its bars, and only if input was added above. The
      // width and height options play no part with a window.
      if (s.input) Screen::SetSize(o.window->contentArea().width, o.window->contentArea().height);
    } else {
      s.renderer = s.nullRenderer = engine.AddService<NullRenderer>(o.width, o.height);
      if (s.input) Screen::SetSize(o.width, o.height);
    }
    added(StandardService::Renderer);
  }
  return s;
}

}  // namespace eng
