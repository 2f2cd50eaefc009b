// How long a city scene takes from the load request to its first frame, with the navigation mesh
// already baked into the cache (as on every run after the first). Goal: under 150 ms. And the
// same for the menu scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameplayStatics.h"
#include "prefs/Preferences.h"
#include "scenes/GameSetup.h"
#include "scenes/SceneData.h"
#include "scenes/ScenePieces.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"

namespace {

constexpr double kDt = 1.0 / 60;

// The services the program runs, in its order.
const std::string kCache = std::string(SNIPER_BINARY_DIR) + "/bench/scenes/cache";

struct World {
  eng::Engine engine;
  World() {
    engine.paths().cache = kCache;
    eng::AddStandardServices(engine);
    MakeGameHooks().registerScenes(engine);
  }
  // Request, the frame that builds it at its end, and the scene's first frame.
  void Load(const std::string& scene) {
    engine.LoadScene(scene);
    engine.Step(kDt);
    engine.Step(kDt);
  }
};

const int kLevelOf[] = {1, 2, 3, 1};  // a level each scene is loaded for (City04_Final: none plays there)

void BM_CitySceneLoadToFirstFrame(benchmark::State& state) {
  eng::Log::SetQuiet(true);
  eng::Preferences::OpenInMemory();
  ResetStatics();
  ResetGameplayStatics();
  const int i = int(state.range(0));
  const std::string scene(scenes::kCityScenes[i]);
  StaticVariables::iCurrentLevel(kLevelOf[i]);
  {
    {
      // Fill the navigation cache without building anything else.
      eng::Engine bake;
      bake.paths().cache = kCache;
      eng::AddStandardServices(bake);
      scenes::LoadCityNavMesh(scenes::LoadSceneData(eng::Application::dataPath(), scene).city);
    }
    World w;
    // The first load of this scene in the run also makes its meshes.
    auto t0 = std::chrono::steady_clock::now();
    w.Load(scene);
    state.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    w.Load("MenuScene");
    size_t objects = 0;
    for (auto _ : state) {
      w.Load(scene);
      state.PauseTiming();
      objects = w.engine.objects().size();
      w.Load("MenuScene");
      state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
  }
  state.SetLabel(scene);
  ResetGameplayStatics();
  ResetStatics();
  eng::Preferences::Close();
}
BENCHMARK(BM_CitySceneLoadToFirstFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The menu scene, from the load request to its first frame: the city behind the pages, the pages
// and their sprites. Goal: well under 50 ms.
void BM_MenuSceneLoadToFirstFrame(benchmark::State& state) {
  eng::Log::SetQuiet(true);
  eng::Preferences::OpenInMemory();
  ResetStatics();
  {
    World w;
    auto t0 = std::chrono::steady_clock::now();
    w.Load("MenuScene");
    state.counters["first_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    for (auto _ : state) w.Load("MenuScene");
    state.counters["objects"] = double(w.engine.objects().size());
  }
  ResetStatics();
  eng::Preferences::Close();
}
BENCHMARK(BM_MenuSceneLoadToFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
