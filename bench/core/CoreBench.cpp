// Per-frame cost of the core: components that do nothing, routines that wait, delayed calls pending.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/Engine.h"
#include "core/Log.h"

using namespace eng;

namespace {

struct Idle : Component {
  void OnFrame() override {}
};

struct Waiter : Component {
  Routine Loop() {
    for (;;) co_await WaitSeconds(1000.f);
  }
  void OnFirstFrame() override { StartRoutine(Loop()); }
};

void BM_FrameWithIdleComponents(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* go = engine.CreateObject("o" + std::to_string(i));
    go->AddComponent<Idle>();
  }
  engine.Step(1.0 / 60);
  for (auto _ : state) engine.Step(1.0 / 60);
  state.SetLabel(std::to_string(n) + " idle components");
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  for (int i = 0; i < 1000; ++i) engine.CreateObject("w")->AddComponent<Waiter>();
  engine.Step(1.0 / 60);
  for (auto _ : state) engine.Step(1.0 / 60);
  state.SetLabel("1000 waiting routines");
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Unit(benchmark::kMicrosecond);

void BM_InstantiateAndDestroy(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  Template t = [](SceneObject& root) {
    root.AddComponent<Idle>();
    for (int i = 0; i < 5; ++i) {
        auto* c = Engine::Get().CreateObject("part", &root.transform());
        c->AddComponent<Idle>();
      }
  };
  for (auto _ : state) {
    auto* go = engine.SpawnTemplate(t, vec3::zero, QuatIdentity());
    engine.Destroy(go);
    engine.Step(1.0 / 60);
  }
}
BENCHMARK(BM_InstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

// One error line written to a log file, the same every time (Arg 1: folded, as the log does by
// default) or folding turned off (Arg 0): the cost of a line logged every frame.
void BM_LogRepeatedLine(benchmark::State& state) {
  const std::string path = "/tmp/sniper-core-bench-log.txt";
  Log::SetQuiet(false);
  Log::SetFile(path);
  Log::SetRepeatWindow(state.range(0) ? Log::kDefaultRepeatWindow : 0);
  for (auto _ : state)
    Log::Error("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.");
  Log::FlushRepeats();
  Log::SetRepeatWindow(Log::kDefaultRepeatWindow);
  Log::UseStderr();
  Log::SetQuiet(true);
  std::remove(path.c_str());
  state.SetLabel(state.range(0) ? "folded" : "every line written");
}
BENCHMARK(BM_LogRepeatedLine)->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
