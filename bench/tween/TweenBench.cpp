// Per-frame cost of running tweens: many objects scaling in a ping-pong loop, and value tweens.
#include <benchmark/benchmark.h>

#include "core/Log.h"
#include "runtime/StandardServices.h"
#include "tween/Tween.h"

using namespace eng;

namespace {

void BM_FrameWithScaleTweens(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  AddStandardServices(engine);
  int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* go = engine.CreateObject("o");
    // A leg lasts 0.5 s, or 30 steps of 1/60 s, and ping-pong keeps the tween running, so all n
    // are still active however many iterations are timed.
    Tween::ScaleTo(go, Vec3(1.2f), {.time = 0.5f, .ease = EaseType::Spring, .loop = LoopType::PingPong});
  }
  // An untimed step first, so the work of the tweens' first frame stays out of the measurement.
  engine.Step(1.0 / 60);
  for (auto _ : state) engine.Step(1.0 / 60);
  state.SetLabel(std::to_string(n) + " ping-pong scale tweens");
}
BENCHMARK(BM_FrameWithScaleTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithValueTweens(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  AddStandardServices(engine);
  auto* go = engine.CreateObject("o");
  float sink = 0;
  int n = static_cast<int>(state.range(0));
  // All n tweens sit on one object and add to the same sink. The callbacks hold it by reference,
  // so it has to be alive at every Step.
  for (int i = 0; i < n; ++i)
    Tween::ValueTo(go, 0.f, 1.f, {.time = 1.f, .loop = LoopType::Loop}, [&sink](float v) { sink += v; });
  engine.Step(1.0 / 60);
  for (auto _ : state) engine.Step(1.0 / 60);
  benchmark::DoNotOptimize(sink);
  state.SetLabel(std::to_string(n) + " value tweens");
}
BENCHMARK(BM_FrameWithValueTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Starting and stopping: a button pressed every frame restarts its punch.
void BM_RestartPunch(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  AddStandardServices(engine);
  std::vector<SceneObject*> buttons;
  for (int i = 0; i < 100; ++i) buttons.push_back(engine.CreateObject("b"));
  for (auto _ : state) {
    for (auto* b : buttons) {
      // One step advances about 0.017 s, less than the 0.06 s delay, so each punch is stopped
      // while still waiting. The time is that of 100 restarts plus one frame, not of a playing
      // punch.
      Tween::Stop(b);
      b->transform().SetLocalScale(vec3::one);
      Tween::PunchScale(b, Vec3(0.2f), {.time = 0.45f, .delay = 0.06f});
    }
    engine.Step(1.0 / 60);
  }
  state.SetLabel("100 buttons");
}
BENCHMARK(BM_RestartPunch)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
