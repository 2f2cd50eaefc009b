// UI costs per frame: layout and drawing of a menu-sized canvas, hit testing, text reshaping, and
// baking a glyph atlas for a new size, loading a font file.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "../support/CountingRenderer.h"
#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/Random.h"
#include "runtime/StandardServices.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/UISystem.h"

namespace {

using namespace eng;
using namespace eng::ui;

using bench::CountingRenderer;

// A menu: `pages` pages of 15 images, 5 labels and 4 buttons each, one page in three shown.
struct Menu {
  Engine engine;
  // Initialised from engine, so it must stay declared after it.
  UISystem* ui = AddStandardServices(engine).ui;
  // In page order, five a page: labels[0] is on page 0, which is shown, and
  // BM_DrawWithCountingText relies on that.
  std::vector<Text*> labels;
  explicit Menu(int pages) {
    SceneObject* root = CreateUIObject("MenuCanvas");
    root->AddComponent<Canvas>();
    // A fixed seed gives the same positions on every run, so timings of the same page count stay
    // comparable.
    Random rng(7);
    for (int p = 0; p < pages; ++p) {
      SceneObject* page = CreateUIObject("Page" + std::to_string(p), &root->transform());
      RectOf(*page).SetAnchors({0, 0}, {1, 1});
      RectOf(*page).sizeDelta = {0, 0};
      page->AddComponent<CanvasGroup>();
      // Pages 0, 3, 6 and so on are active: 1 of 3, 5 of 15, 20 of 60. The hidden ones are still
      // built in full, so their cost in layout, drawing and hit testing is part of what is
      // measured.
      page->SetActive(p % 3 == 0);
      auto place = [&](SceneObject* go, Vec2 size) {
        auto& rt = RectOf(*go);
        rt.sizeDelta = size;
        // The braces fix the order of the two draws, x before y, so the seed leads to the same
        // layout with any compiler.
        rt.SetAnchoredPosition({rng.Range(-600.f, 600.f), rng.Range(-320.f, 320.f)});
      };
      for (int i = 0; i < 15; ++i) {
        SceneObject* go = CreateUIObject("Img" + std::to_string(i), &page->transform());
        place(go, {120, 80});
        auto* img = go->AddComponent<Image>();
        // Images 0, 5 and 10 of each page are radial fills at 0.6; the other twelve keep the
        // component's defaults.
        if (i % 5 == 0) {
          img->fillMethod = FillMethod::Radial360;
          img->SetFillAmount(0.6f);
        }
      }
      for (int i = 0; i < 5; ++i) {
        SceneObject* go = CreateUIObject("Label" + std::to_string(i), &page->transform());
        place(go, {300, 60});
        auto* t = go->AddComponent<Text>();
        // Each label has its own number, so no two share a text: page 2, label 3 reads "Mission 13
        // Completed..!!".
        t->text = "Mission " + std::to_string(p * 5 + i) + " Completed..!!";
        t->fontSize = 28;
        labels.push_back(t);
      }
      for (int i = 0; i < 4; ++i) {
        SceneObject* go = CreateUIObject("Button" + std::to_string(i), &page->transform());
        place(go, {160, 70});
        go->AddComponent<Image>();
        go->AddComponent<Button>();
      }
    }
  }
};

void BM_LayoutAndDraw(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)));
  CountingRenderer r({1920, 1080});
  // The first draw does the one-time work, such as preparing the texts, before timing starts.
  menu.ui->Draw(r);
  for (auto _ : state) {
    // Reset each pass, so the counter reported after the loop is the vertices of one frame and not
    // a sum over all iterations.
    r.vertices = 0;
    menu.ui->Draw(r);
    benchmark::DoNotOptimize(r.vertices);
  }
  state.counters["objects"] = static_cast<double>(menu.engine.objects().size());
  state.counters["vertices"] = static_cast<double>(r.vertices);
  state.counters["submissions"] = static_cast<double>(menu.ui->lastDrawStats().submissions);
}
BENCHMARK(BM_LayoutAndDraw)->Arg(3)->Arg(15)->Arg(60)->Unit(benchmark::kMicrosecond);

void BM_LayoutOnly(benchmark::State& state) {
  Menu menu(static_cast<int>(state.range(0)));
  // Nothing changes between passes, so this is the cost of a layout call on a menu that stands
  // still.
  for (auto _ : state) menu.ui->UpdateLayout();
}
BENCHMARK(BM_LayoutOnly)->Arg(15)->Arg(60)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
  Menu menu(15);
  // Nothing is drawn in this benchmark, so the rectangles are laid out here before the first cast.
  menu.ui->UpdateLayout();
  Random rng(3);
  size_t hits = 0;
  for (auto _ : state) {
    // The point is drawn inside the timed loop, so two random numbers are part of each result.
    Vec2 p(rng.Range(0.f, 1280.f), rng.Range(0.f, 720.f));
    hits += menu.ui->CastRayAll(p).size();
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

// A count-up: one label's text changes every frame, the others are reused.
void BM_DrawWithCountingText(benchmark::State& state) {
  Menu menu(15);
  CountingRenderer r({1920, 1080});
  menu.ui->Draw(r);
  int n = 0;
  for (auto _ : state) {
    // The number differs on every pass, so this text can't be reused from the frame before.
    // Building the string is timed too.
    menu.labels[0]->text = std::to_string(n++);
    menu.ui->Draw(r);
  }
}
BENCHMARK(BM_DrawWithCountingText)->Unit(benchmark::kMicrosecond);

void BM_BakeAtlas(benchmark::State& state) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that can't be opened leaves the vector empty. The benchmark is then marked as skipped
  // and returns before its loop.
  if (bytes.empty()) {
    state.SkipWithError("DejaVuSans.ttf not found");
    return;
  }
  for (auto _ : state) {
    // A new font each pass, so an atlas made in the pass before can't be reused. The time
    // therefore includes FromBytes, which BM_LoadFont measures alone.
    auto font = Font::FromBytes(bytes, "DejaVuSans");
    benchmark::DoNotOptimize(font->Atlas(static_cast<int>(state.range(0))));
  }
}
BENCHMARK(BM_BakeAtlas)->Arg(24)->Arg(48)->Arg(96)->Unit(benchmark::kMillisecond);

// Loading the default font from its bytes: its tables checked before stb_truetype may read them,
// then opened (once per run).
void BM_LoadFont(benchmark::State& state) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) {
    state.SkipWithError("DejaVuSans.ttf not found");
    return;
  }
  // The bytes were read before the loop, so disk access is not in the result.
  for (auto _ : state) benchmark::DoNotOptimize(Font::FromBytes(bytes, "DejaVuSans"));
}
BENCHMARK(BM_LoadFont)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
