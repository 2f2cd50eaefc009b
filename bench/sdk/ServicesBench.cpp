// What the game-services stand-in costs the main thread: an idle frame with its desk, a score
// from its call to its answer (the main thread waits for the worker's SQLite write, in a data
// folder on disk), and building the leaderboard screen with ten entries.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "runtime/StandardServices.h"
#include "sdk/games/Scorekeeper.h"
#include "sdk/games/ServiceDesk.h"

namespace {

using namespace eng;
using namespace eng::sdk;

struct World {
  std::filesystem::path dir;
  Engine engine;
  StandardServices services;
  World() {
    Log::SetQuiet(true);
    std::string pattern = (std::filesystem::temp_directory_path() / "sniper-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data())) dir = pattern;
    engine.paths().persistentData = dir.string();
    services = AddStandardServices(engine);
    ScorekeeperSetup setup;
    setup.boards = {{"BOARD0000000000001", "Board"}};
    setup.achievements = {{"ACHIEVEMENT0000001", "One"}};
    setup.answerSeconds = 0;
    Scorekeeper::Begin(setup);
    ServiceDesk::Get().SetDialogMode(DialogMode::Accept);
    Scorekeeper::Admit(false, nullptr);
    Settle();
  }
  ~World() {
    Log::SetQuiet(false);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Settle() {
    for (int i = 0; i < 10 && ServiceDesk::Get().pending() > 0; ++i) engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
  }
};

void BM_FrameWithIdleDesk(benchmark::State& state) {
  World w;
  for (auto _ : state) w.engine.Step(1.0 / 60);
}
BENCHMARK(BM_FrameWithIdleDesk);

// Two frames: the worker writes in the first (the main thread waiting), the answer runs at the
// second's start.
void BM_ScoreToItsAnswer(benchmark::State& state) {
  World w;
  int64_t score = 0;
  for (auto _ : state) {
    bool answered = false;
    Scorekeeper::RecordScore("BOARD0000000000001", ++score, [&](bool) { answered = true; });
    while (!answered) w.engine.Step(1.0 / 60);
  }
}
BENCHMARK(BM_ScoreToItsAnswer)->Iterations(200);

void BM_LeaderboardScreen(benchmark::State& state) {
  World w;
  for (int i = 0; i < 10; ++i) Scorekeeper::RecordScore("BOARD0000000000001", 100 * i, nullptr);
  w.Settle();
  for (auto _ : state) {
    Scorekeeper::OpenBoardScreen();
    w.engine.Step(1.0 / 60);
    Scorekeeper::CloseScreen();
    w.engine.Step(1.0 / 60);
  }
}
BENCHMARK(BM_LeaderboardScreen);

}  // namespace
BENCHMARK_MAIN();
