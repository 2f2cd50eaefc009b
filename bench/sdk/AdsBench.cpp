// What the ad networks cost a frame: a frame of the standard services (headless, the null
// renderer) without an ad page, the same frame with a video's page up (drawn: backdrop, texts and
// the countdown), and one load from its call to its answer on the main thread.
#include <benchmark/benchmark.h>

#include "core/Engine.h"
#include "core/Log.h"
#include "runtime/StandardServices.h"
#include "sdk/ads/AdService.h"

namespace {

using namespace eng;
using namespace eng::sdk;

struct World {
  Engine engine;
  StandardServices services = AddStandardServices(engine);
  AdService* ads = services.ads;
  World() {
    Log::SetQuiet(true);
    ads->UseSettings(ParseAdNetworkSettings(R"({"Net": {"loadSeconds": 0, "videoSeconds": 3600}})", {}, "bench"));
  }
  ~World() { Log::SetQuiet(false); }
  AdId Loaded(AdFormat format) {
    AdId id = ads->Create("Net", format, "placement-1");
    ads->Load(id);
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    return id;
  }
};

void BM_FrameWithoutAdPage(benchmark::State& state) {
  World w;
  w.Loaded(AdFormat::Video);
  for (auto _ : state) w.engine.Step(1.0 / 60);
}
BENCHMARK(BM_FrameWithoutAdPage);

void BM_FrameWithAdPage(benchmark::State& state) {
  World w;
  w.ads->Show(w.Loaded(AdFormat::Video));
  w.engine.Step(1.0 / 60);  // the font's atlases are baked in the first frame
  for (auto _ : state) w.engine.Step(1.0 / 60);
  state.counters["submissions"] = static_cast<double>(w.services.renderer->lastFrame().submissions2D);
}
BENCHMARK(BM_FrameWithAdPage);

// A load answered at once: handed to the worker at a frame's start, its answer and report waited
// for at that frame's end, the ad's state set at the next frame's start.
void BM_LoadRoundTrip(benchmark::State& state) {
  World w;
  AdId id = w.ads->Create("Net", AdFormat::Page, "placement-1");
  for (auto _ : state) {
    w.ads->Load(id);
    w.engine.Step(1.0 / 60);
    w.engine.Step(1.0 / 60);
    if (w.ads->state(id) != AdState::Ready) state.SkipWithError("the load did not answer in two frames");
  }
}
BENCHMARK(BM_LoadRoundTrip);

}  // namespace

BENCHMARK_MAIN();
