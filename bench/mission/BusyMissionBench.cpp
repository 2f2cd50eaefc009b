// One frame of the busiest mission (level 19: thirteen people on the navigation mesh), headless,
// with every engine service the program runs: logic, physics, navigation, animation, UI, the null
// renderer's culling. Goal: under 1 ms on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "gameplay/UIHandler.h"
#include "nav/NavMeshSystem.h"
#include "prefs/Preferences.h"
#include "scenes/GameSetup.h"
#include "runtime/StandardServices.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"

namespace {

constexpr double kDt = 1.0 / 60;

void BM_BusyMissionFrame(benchmark::State& state) {
  eng::Log::SetQuiet(true);
  eng::Preferences::OpenInMemory();
  ResetStatics();
  eng::Application::SetCachePath(std::string(SNIPER_BINARY_DIR) + "/bench/mission/cache");
  const int level = static_cast<int>(state.range(0));
  StaticVariables::iCurrentLevel(level);
  StaticVariables::iSelectedGun(12);
  size_t agents = 0;
  {
    eng::Engine engine;
    eng::NavMeshSystem* nav = eng::AddStandardServices(engine).navigation;
    eng::GameHooks hooks = MakeGameHooks();
    hooks.registerScenes(engine);
    engine.LoadScene(std::string(StaticVariables::SceneOfLevel(level)));
    for (int i = 0; i < 3; ++i) engine.Step(kDt);
    // Past the task pop-up and the spawn delays, with everyone walking.
    if (UIHandler::Instance) UIHandler::Instance->CloseTaskpopup();
    for (int i = 0; i < 600; ++i) engine.Step(kDt);
    agents = nav->agentCount();
    for (auto _ : state) engine.Step(kDt);
  }
  state.counters["agents"] = static_cast<double>(agents);
  state.SetLabel("level " + std::to_string(level));
  ResetStatics();
  eng::Preferences::Close();
}
BENCHMARK(BM_BusyMissionFrame)->Arg(19)->Arg(20)->Arg(14)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
