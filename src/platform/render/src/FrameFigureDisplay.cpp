/*
 * Shows frame rate and frame times in the top left corner, with characters built from small
 * squares so that no font or texture is needed. SetShown registers DrawFigures as an overlay
 * drawer; each time it runs it formats the current frame times, lays down a dark panel and draws
 * the text over it. The drawer's id doubles as the shown flag.
 */
#include "render/FrameFigureDisplay.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Engine.h"
#include "render/FrameFigures.h"
#include "render/RenderSystem.h"

namespace eng {

namespace {

struct DisplayState {
  int drawer = 0;  // 0: hidden
};

DisplayState& State() { return Engine::Get().ModuleState<DisplayState>(); }

// Three columns by five rows, top row first, the leftmost column the highest bit.
const char* Shape(char c) {
  switch (c) {
    case '0': return "\7\5\5\5\7";
    case '1': return "\2\6\2\2\7";
    case '2': return "\7\1\7\4\7";
    case '3': return "\7\1\7\1\7";
    case '4': return "\5\5\7\1\1";
    case '5': return "\7\4\7\1\7";
    case '6': return "\7\4\7\5\7";
    case '7': return "\7\1\1\1\1";
    case '8': return "\7\5\7\5\7";
    case '9': return "\7\5\7\1\7";
    case '.': return "\0\0\0\0\2";
    case '-': return "\0\0\7\0\0";
    case 'F': return "\7\4\6\4\4";
    case 'P': return "\7\5\7\4\4";
    case 'S': return "\7\4\7\1\7";
    case 'M': return "\5\7\7\5\5";
    default: return nullptr;
  }
}

void Rect(std::vector<Vertex2D>& v, float x, float y, float w, float h, Vec4 c) {
  Vertex2D a{{x, y}, {0, 0}, c}, b{{x + w, y}, {1, 0}, c}, d{{x + w, y + h}, {1, 1}, c}, e{{x, y + h}, {0, 1}, c};
  v.insert(v.end(), {a, b, d, a, d, e});
}

void DrawFigures(Renderer2D& r) {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs) return;
  const std::string text = FrameFigureDisplay::Text(rs->frameTimes());
  // One glyph dot grows with the screen and is at least 2 pixels: 720 rows give 3, 1080 give 5.
  const float pixel = std::max(2.f, std::round(r.screenSize().y / 240.f));
  std::vector<Vertex2D> back;
  // Each character takes four dots, three and a gap, plus two for the margin: 10 characters at 3
  // pixels make a panel 126 wide and 21 high.
  Rect(back, 0, 0, (float(text.size()) * 4.f + 2.f) * pixel, 7.f * pixel, Vec4(0, 0, 0, 0.6f));
  r.SubmitTriangles(back.data(), back.size(), {});
  FrameFigureDisplay::DrawText(r, text, 2.f * pixel, pixel, pixel);
}

}  // namespace

void FrameFigureDisplay::SetShown(bool shown) {
  DisplayState& s = State();
  // Asking for the present state does nothing, so the drawer is never registered twice.
  if (shown == (s.drawer != 0)) return;
  if (shown) {
    s.drawer = RenderHooks::AddOverlayDrawer(DrawFigures, RenderHooks::kTopOrder);
  } else {
    RenderHooks::RemoveOverlayDrawer(s.drawer);
    s.drawer = 0;
  }
}

bool FrameFigureDisplay::shown() { return State().drawer != 0; }

std::string FrameFigureDisplay::Text(const FrameTimes& frames) {
  const double mean = frames.mean();
  if (frames.count() == 0 || !(mean > 0.0)) return "- FPS";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f FPS %.1f MS P99 %.1f", 1.0 / mean, mean * 1000.0, frames.percentile99() * 1000.0);
  return buf;
}

void FrameFigureDisplay::DrawText(Renderer2D& r, const std::string& text, float x, float y, float pixel) {
  std::vector<Vertex2D> v;
  const Vec4 white(1.f);
  for (size_t i = 0; i < text.size(); ++i) {
    const char* rows = Shape(text[i]);
    // A character without a shape, such as a space, still takes up its cell, because the position
    // comes from the index.
    if (!rows) continue;
    const float cx = x + float(i) * 4.f * pixel;
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (rows[row] & (4 >> col)) Rect(v, cx + float(col) * pixel, y + float(row) * pixel, pixel, pixel, white);
  }
  if (!v.empty()) r.SubmitTriangles(v.data(), v.size(), {});
}

}  // namespace eng
