// The mission's own per-frame cost: an aiming rifle (its aim-indicator ray every frame), look
// control and the scope requests, among a city's worth of static colliders; and one shot resolved
// against scenery (ray, bullet hole and impact objects).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Log.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameplayStatics.h"
#include "gameplay/ZoomSlider.h"
#include "gameplay/genericShooter.h"
#include "gameplay/raycastfire.h"
#include "input/Input.h"
#include "physics/Physics.h"
#include "prefs/Preferences.h"
#include "render/Camera.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "state/GameVar.h"
#include "state/StaticVariables.h"
#include "ui/Slider.h"

namespace {

// Builds a small mission around one engine: seeded box colliders as scenery and, unless told
// otherwise, a camera carrying a rifle, its scope and a ray object. The benchmarks below each
// build their own and time either whole engine steps or single calls to fire(). The preferences,
// the statics and the engine are shared process state, so the constructor sets them up in order,
// and only one Mission should live at a time.
struct Mission {
  std::unique_ptr<eng::Engine> engine;
  genericShooter* rifle = nullptr;
  raycastfire* ray = nullptr;

  explicit Mission(int colliders, bool withRifle = true) {
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
    ResetGameplayStatics();
    engine = std::make_unique<eng::Engine>();
    eng::AddStandardServices(*engine);
    // The fixed seed gives the same boxes each time the benchmark function is entered, so repeated
    // runs measure the same scene.
    eng::Random rng(7);
    for (int i = 0; i < colliders; ++i) {
      auto* box = engine->CreateObject("Building");
      box->transform().SetPosition(eng::Vec3(rng.Range(-200.f, 200.f), rng.Range(0.f, 30.f), rng.Range(5.f, 300.f)));
      box->AddComponent<eng::BoxCollider>()->size = eng::Vec3(rng.Range(2.f, 20.f), rng.Range(2.f, 40.f), rng.Range(2.f, 20.f));
    }
    // Without the rifle, rifle and ray stay null, so such a Mission serves only for stepping
    // frames. The one step keeps first-frame work out of the timed loop.
    if (!withRifle) {
      engine->Step(1.0 / 60);
      return;
    }
    auto* look = engine->CreateObject("LookCamera");
    look->tag = "MainCamera";
    look->transform().SetPosition(eng::Vec3(0.f, 1.5f, 0.f));
    look->AddComponent<eng::Camera>();
    look->AddComponent<CameraController>();
    auto* gun = engine->CreateObject("Rifle", &look->transform());
    rifle = gun->AddComponent<genericShooter>();
    auto* scope = engine->CreateObject("Scope", &gun->transform());
    engine->CreateObject("Lines", &scope->transform());
    engine->CreateObject("AimIndicator", &scope->transform());
    rifle->Scope = scope;
    auto* rayObj = engine->CreateObject("rayfirer", &look->transform());
    ray = rayObj->AddComponent<raycastfire>();
    rifle->rayfirer = &rayObj->transform();
    rifle->range = 1000.f;
    // Empty callbacks: the objects handed to them get nothing added, so the figure holds no effect
    // content.
    ray->impactnormal = [](eng::SceneObject&) {};
    ray->impactEffect = [](eng::SceneObject&) {};
    auto* sliderObj = engine->CreateObject("ZoomSlider");
    auto* zoom = sliderObj->AddComponent<ZoomSlider>();
    zoom->MySlider = sliderObj->AddComponent<eng::ui::Slider>();
    zoom->MySlider->SetValue(1.f);
    GameVar::GameControlles = GameVar::kMouseDrag;
    StaticVariables::mGameState = eGameState::GamePlay;
    // Runs after the controls and game state are set, so the first frame is already in play and is
    // not timed.
    engine->Step(1.0 / 60);
  }
  // The engine goes first, so its components are destroyed while the statics and preferences they
  // may use are still there.
  ~Mission() {
    engine.reset();
    ResetGameplayStatics();
    ResetStatics();
    eng::Preferences::Close();
  }
};

void BM_AimingFrame(benchmark::State& state) {
  Mission m(static_cast<int>(state.range(0)));
  for (auto _ : state) m.engine->Step(1.0 / 60);
  state.SetLabel("frame with an aiming rifle");
}
// With 0 colliders the rifle's frame stands alone; 500 and 2000 pair with the same arguments of
// BM_SceneryFrame for the subtraction.
BENCHMARK(BM_AimingFrame)->Arg(0)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same scenery without the rifle: what the mission adds is the difference.
void BM_SceneryFrame(benchmark::State& state) {
  Mission m(static_cast<int>(state.range(0)), false);
  for (auto _ : state) m.engine->Step(1.0 / 60);
  state.SetLabel("frame without the rifle");
}
BENCHMARK(BM_SceneryFrame)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ShotOnScenery(benchmark::State& state) {
  Mission m(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Only this call is timed. The cleanup may destroy every child of the hit box because the
    // boxes are created without children.
    m.ray->fire();
    state.PauseTiming();
    // Remove the shot's hole and impact so that every shot meets the same scene.
    if (eng::SceneObject* hit = m.ray->hitObject())
      for (eng::Transform* child : hit->transform().children()) m.engine->Destroy(&child->sceneObject());
    // Steps after the Destroy calls, so the removals are handled before the next shot, outside the
    // timing.
    m.engine->Step(1.0 / 60);
    state.ResumeTiming();
  }
  state.SetLabel("ray, hole and impact");
}
BENCHMARK(BM_ShotOnScenery)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
