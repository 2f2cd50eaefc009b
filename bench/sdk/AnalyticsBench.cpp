// What an analytics event costs the main thread: Record only queues it (the writer thread formats
// and appends the line), so this is the frame's share. Goal: at most 5 us an event. The writer
// runs meanwhile, writing to a scratch state directory, as it does in the game.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Engine.h"
#include "core/Log.h"
#include "sdk/analytics/EventService.h"

namespace {

namespace fs = std::filesystem;

struct World {
  fs::path dir = fs::temp_directory_path() / ("sniper-analytics-bench-" + std::to_string(getpid()));
  std::unique_ptr<eng::Engine> engine;
  World() {
    eng::Log::SetQuiet(true);
    fs::create_directories(dir);
    engine = std::make_unique<eng::Engine>();
    engine->paths().persistentData = dir.string();
  }
  ~World() {
    engine.reset();
    fs::remove_all(dir);
    eng::Log::SetQuiet(false);
  }
};

// A level event as the game sends it to Firebase: a name and two parameters.
void BM_RecordLevelEvent(benchmark::State& state) {
  World w;
  eng::sdk::EventService s("Firebase");
  s.SetUserName("SniperAndroid");
  for (auto _ : state)
    benchmark::DoNotOptimize(s.Record("level_start", {{"level_name", "Level4"}, {"content_type", "Level Complete"}}));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordLevelEvent);

// Flurry's shape: a bare name.
void BM_RecordBareEvent(benchmark::State& state) {
  World w;
  eng::sdk::EventService s("Flurry");
  for (auto _ : state) benchmark::DoNotOptimize(s.Record("4-Fail"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordBareEvent);

}  // namespace

BENCHMARK_MAIN();
