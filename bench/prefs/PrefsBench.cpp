// Cached reads and committed writes of PrefsStore, on a real file in $TMPDIR (or /tmp).
// Write cost is one WAL sync, so it depends on the disk under that directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Log.h"
#include "prefs/Preferences.h"
#include "prefs/PrefsStore.h"

namespace {

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("TMPDIR");
    path_ = std::string(base && *base ? base : "/tmp") + "/sniper-prefs-bench-XXXXXX";
    if (!mkdtemp(path_.data())) std::abort();
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::unique_ptr<eng::PrefsStore> OpenOrDie(const std::string& dir, benchmark::State& state) {
  eng::PrefsStore::OpenResult opened = eng::PrefsStore::Open(dir);
  if (!opened) state.SkipWithError(opened.error.c_str());
  return std::move(opened.store);
}

void BM_GetIntCached(benchmark::State& state) {
  BenchDir dir;
  auto store = OpenOrDie(dir.path(), state);
  if (!store) return;
  // A realistic population, so the lookup is not into a one-entry map.
  for (int i = 0; i < 200; ++i) store->SetInt("settings.key" + std::to_string(i), i);
  const std::string key = "settings.key137";
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt(key));
}
BENCHMARK(BM_GetIntCached);

void BM_SetIntCommitted(benchmark::State& state) {
  BenchDir dir;
  auto store = OpenOrDie(dir.path(), state);
  if (!store) return;
  int value = 0;
  // The value changes every time: rewriting an unchanged value is skipped and would not sync.
  for (auto _ : state) {
    if (!store->SetInt("progress.score", ++value)) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SetIntCommitted)->UseRealTime();

void BM_PlayerPrefsGetInt(benchmark::State& state) {
  BenchDir dir;
  eng::Preferences::OpenResult opened = eng::Preferences::Open(dir.path());
  if (!opened) {
    state.SkipWithError(opened.error.c_str());
    return;
  }
  eng::Preferences::SetInt("audio.volume", 7);
  for (auto _ : state) benchmark::DoNotOptimize(eng::Preferences::GetInt("audio.volume"));
  eng::Preferences::Close();
}
BENCHMARK(BM_PlayerPrefsGetInt);

}  // namespace

BENCHMARK_MAIN();
