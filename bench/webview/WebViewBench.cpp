// The web view's costs: the bundled exit page from its text to its first frame (parsed, laid out
// and drawn), and a frame with the page up (drawn again, its pictures in). Drawing goes to a
// renderer that only counts, so the figures are the view's own work, not the GPU's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "../support/CountingRenderer.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "runtime/StandardServices.h"
#include "ui/Font.h"
#include "web/Transfer.h"
#include "webview/HtmlPage.h"

namespace {

using namespace eng;

using bench::CountingRenderer;

const std::string kPagePath = std::string(SNIPER_DATA_DIR) + "/remote/ads2018/pages/exit.html";

std::string ReadPage() {
  std::ifstream f(kPagePath, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

constexpr float kScale = 720.f / 540.f;
constexpr int kCssWidth = 960;

// Text to first frame: parse, lay out, draw (the pictures are still on their way, as on a first
// showing). The glyph atlases are baked once before timing, as the game does at start.
void BM_ExitPageToFirstFrame(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  AddStandardServices(engine);
  const std::string html = ReadPage();
  const std::string url = "file://" + kPagePath;
  CountingRenderer r({1280, 720});
  // The first showing of a run also bakes the glyph atlases of the page's text sizes and loads
  // the bold face: timed once, as a counter.
  const auto coldStart = std::chrono::steady_clock::now();
  {
    webview::HtmlPage warm;
    warm.Load(html, url, nullptr);
    warm.Layout(kCssWidth);
    warm.Draw(r, kScale, 0);
  }
  state.counters["coldFirstMs"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - coldStart).count();
  for (auto _ : state) {
    webview::HtmlPage page;
    page.Load(html, url, nullptr);
    page.Layout(kCssWidth);
    page.Draw(r, kScale, 0);
    benchmark::DoNotOptimize(r.vertices);
  }
  Log::SetQuiet(false);
}
BENCHMARK(BM_ExitPageToFirstFrame)->Unit(benchmark::kMillisecond);

// A frame with the page up: drawn again, pictures included.
void BM_FrameWithExitPageUp(benchmark::State& state) {
  Log::SetQuiet(true);
  Engine engine;
  AddStandardServices(engine);
  webview::HtmlPage page;
  page.Load(ReadPage(), "file://" + kPagePath, nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (page.picturesLoaded() + page.picturesFailed() < page.picturesWanted() &&
         std::chrono::steady_clock::now() < until) {
    engine.Step(1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  page.Layout(kCssWidth);
  CountingRenderer r({1280, 720});
  page.Draw(r, kScale, 0);
  for (auto _ : state) {
    r.vertices = 0;
    page.Layout(kCssWidth);  // nothing to do unless something changed, as in the view's frame
    page.Draw(r, kScale, 0);
    benchmark::DoNotOptimize(r.vertices);
  }
  state.counters["vertices"] = static_cast<double>(r.vertices);
  state.counters["pictures"] = static_cast<double>(page.picturesLoaded());
  Log::SetQuiet(false);
}
BENCHMARK(BM_FrameWithExitPageUp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
