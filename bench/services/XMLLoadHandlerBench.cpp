// Reading the bundled common configuration: parse, then write every item into AdManager (the
// rotation restart and the log lines included), as each start does once. Goal: at most 1 ms.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <benchmark/benchmark.h>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "prefs/Preferences.h"
#include "services/XMLLoadHandler.h"
#include "state/GameStatics.h"

namespace {

std::string Bundled(const char* name) {
  std::ifstream in(std::filesystem::path(SNIPER_DATA_DIR) / "remote" / "ads2018" / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The two service objects, made without their first frame, so nothing is fetched.
struct Services {
  Services() {
    eng::Log::SetQuiet(true);
    eng::Preferences::OpenInMemory();
    ResetStatics();
    eng::Engine::Batch batch(engine);
    ads = engine.CreateObject("AdManager")->AddComponent<AdManager>();
    xml = engine.CreateObject("XMLLoadHandler")->AddComponent<XMLLoadHandler>();
  }
  ~Services() {
    ResetStatics();
    eng::Preferences::Close();
    eng::Log::SetQuiet(false);
  }
  eng::Engine engine;
  AdManager* ads = nullptr;
  XMLLoadHandler* xml = nullptr;
};

void BM_ReadAndApplyCommonFile(benchmark::State& state) {
  Services s;
  const std::string text = Bundled("allcomman.xml");
  for (auto _ : state) {
    s.xml->ApplyCommonConfig(text);
    benchmark::DoNotOptimize(s.ads->AdDelay);
  }
  if (!s.xml->IsXmlDataLoaded) state.SkipWithError(("the bundled file did not read: " + s.xml->commonStatus).c_str());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadAndApplyCommonFile)->Unit(benchmark::kMicrosecond);

// The feed's reading alone (the picture downloads it starts are not awaited).
void BM_ReadFeed(benchmark::State& state) {
  Services s;
  const std::string text = Bundled("Action.xml");
  for (auto _ : state) {
    s.xml->ApplyFeed(text, "file:///bench/ads2018/Action.xml");
    state.PauseTiming();
    s.xml->StopAllRoutines();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadFeed)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
