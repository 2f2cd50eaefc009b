// One frame of the busiest mission (level 19: thirteen people on the navigation mesh), headless,
// with every engine service the program runs: logic, physics, navigation, animation, UI, the null
// renderer's culling. Goal: under 0.08 ms on one core. And one frame of a crowded stand-in for
// level 19 (60 walkers and 12 vehicles on the same square; a data folder of the bench's own, not
// part of the campaign). Goal: under 0.3 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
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

// A data folder that is the bundled one but for level 19: 60 walkers pacing the square in ten
// columns and 12 cars on the patrol loop of level 17, a few seconds apart.
std::string CrowdedDataFolder() {
  namespace fs = std::filesystem;
  const fs::path data = SNIPER_DATA_DIR;
  const fs::path dir = fs::path(SNIPER_BINARY_DIR) / "bench/mission/crowded-data";
  fs::remove_all(dir);
  fs::create_directories(dir / "levels");
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), dir / e.path().filename());
  for (const auto& e : fs::directory_iterator(data / "levels"))
    if (e.path().filename() != "level_19.json") fs::create_symlink(e.path(), dir / "levels" / e.path().filename());
  std::ofstream out(dir / "levels/level_19.json");
  out << R"({"level": 19, "scene": "City01_Baking", "contentIndex": 6, "title": "Crowd", "description": "A crowded square.",
  "reqFireRate": 80, "task": "Kill the three couriers.", "iTotalTarget": 3,
  "firingPoint": {"position": [-43.0, 42, 103.0], "pitch": 21.92, "yaw": 158.74}, "people": [)";
  for (int i = 0; i < 60; ++i) {
    float x = -16.8f + 2.4f * float(i % 10);
    out << (i ? ",\n" : "\n") << R"(  {"name": "Walker_)" << i << R"(", "target": )" << (i < 3 ? "true" : "false")
        << R"(, "loop": true, "delay": )" << (i / 10) * 2 << R"(, "route": [{"at": [)" << x
        << R"(, -14.4], "state": "Idle", "idle": )" << 1 + i % 3 << R"(}, {"at": [)" << x << R"(, 12.0], "state": "Walk"}]})";
  }
  out << "],\n  \"vehicles\": [";
  for (int i = 0; i < 12; ++i)
    out << (i ? ",\n" : "\n") << R"(  {"name": "Car_)" << i << R"(", "target": false, "loop": true, "delay": )" << i * 3
        << R"(, "route": [[-27.0, -27.0], [-27.0, 87.0], [87.0, 87.0], [87.0, -27.0]]})";
  out << "]}\n";
  return dir.string();
}

void BM_BusyMissionFrame(benchmark::State& state) {
  eng::Log::SetQuiet(true);
  eng::Preferences::OpenInMemory();
  ResetStatics();
  const bool crowded = state.range(0) == 0;
  const int level = crowded ? 19 : static_cast<int>(state.range(0));
  const std::string data = crowded ? CrowdedDataFolder() : std::string();
  StaticVariables::iCurrentLevel(level);
  StaticVariables::iSelectedGun(12);
  size_t agents = 0;
  {
    eng::Engine engine;
    engine.paths().cache = std::string(SNIPER_BINARY_DIR) + "/bench/mission/cache";
    if (crowded) engine.paths().data = data;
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
  state.SetLabel(crowded ? "60 walkers, 12 vehicles" : "level " + std::to_string(level));
  ResetStatics();
  eng::Preferences::Close();
}
BENCHMARK(BM_BusyMissionFrame)->Arg(19)->Arg(20)->Arg(14)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
