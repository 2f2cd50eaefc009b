/*
 * Works out where the parts of an ad page lie and draws them as flat boxes and centred lines of
 * text. LayOutAdPage depends only on the page and the screen size, so drawing and pressing can use
 * the same rectangles. Draw submits the background first and the close button last, so the later
 * parts lie over the earlier ones. Line uploads a font atlas the first time a pixel size is needed
 * and keeps the texture in atlases_ until Forget destroys it.
 */
#include "AdPageView.h"

#include <algorithm>
#include <cmath>

#include "ui/Font.h"
#include "ui/Texture.h"

namespace eng::sdk {

namespace {

// A colour of the network's own, the same in every run.
Vec4 NetworkColour(const std::string& network) {
  static const Vec4 kColours[] = {{0.10f, 0.32f, 0.62f, 1.f}, {0.55f, 0.16f, 0.20f, 1.f}, {0.12f, 0.45f, 0.30f, 1.f},
                                  {0.42f, 0.22f, 0.55f, 1.f}, {0.60f, 0.38f, 0.08f, 1.f}};
  // Hashed by hand because std::hash may give other values in another library. The arithmetic
  // wraps in 32 bits, and the remainder picks one of five colours, so two networks can share one.
  uint32_t h = 2166136261u;
  for (unsigned char c : network) h = (h ^ c) * 16777619u;
  return kColours[h % (sizeof kColours / sizeof kColours[0])];
}

}  // namespace

AdPageLayout LayOutAdPage(const AdPage& page, float w, float h) {
  AdPageLayout l;
  l.screen = {0, 0, w, h};
  // Scales from a 1280 by 720 screen but never below 1, so the close button is at least 72 pixels
  // wide. At 1920 by 1080 the unit is 1.5: the side is 108, the margin 36, and the button starts
  // at x 1776.
  const float unit = std::max(1.f, std::min(w / 1280.f, h / 720.f));
  const float side = 72 * unit, margin = 24 * unit;
  l.close = {w - side - margin, margin, side, side};
  l.body = {w * 0.2f, h * 0.38f, w * 0.6f, h * 0.4f};
  l.closeShown = page.format == AdFormat::Page || page.ended || page.closableEarly;
  return l;
}

std::string CountdownText(const AdPage& page, double seconds) {
  if (page.format != AdFormat::Video) return "";
  if (page.ended) return "Reward earned";
  // Rounds up, so 12.3 seconds into a 15 second video it says 3. The 1e-9 stops a rounding error
  // just above a whole number from adding a second, and the lower bound of 1 avoids "0 s" before
  // `ended` is set.
  const int left = std::max(1, static_cast<int>(std::ceil(page.length - seconds - 1e-9)));
  return "Reward in " + std::to_string(left) + " s";
}

void AdPageView::Box(Renderer2D& r, const AdPageLayout::Box& b, Vec4 color) {
  const Vertex2D tl{{b.x, b.y}, {0, 0}, color}, tr{{b.x + b.w, b.y}, {1, 0}, color},
      br{{b.x + b.w, b.y + b.h}, {1, 1}, color}, bl{{b.x, b.y + b.h}, {0, 1}, color};
  const Vertex2D v[6] = {tl, tr, br, tl, br, bl};
  r.SubmitTriangles(v, 6, {});
}

// Centres one line of text on (cx, cy). Without a font or an atlas it draws nothing.
void AdPageView::Line(Renderer2D& r, std::string_view text, float px, float cx, float cy, Vec4 color) {
  const auto font = ui::Font::Default();
  if (!font || text.empty()) return;
  // The size is a whole number of pixels because it is the key of atlases_, so nearby sizes share
  // one texture.
  const int size = std::clamp(static_cast<int>(std::lround(px)), 6, ui::Font::kMaxPixelSize);
  const ui::FontAtlas* atlas = font->Atlas(size);
  if (!atlas || !atlas->texture) return;
  TextureHandle& tex = atlases_[size];
  if (!tex) tex = ui::UploadTexture(r, *atlas->texture);
  const float em = static_cast<float>(size);
  const std::vector<uint32_t> chars = ui::DecodeUtf8(text);
  float x = cx - font->Measure(chars, em) * 0.5f;
  // Puts the middle of the line at cy, with y going down. For an ascent of 30, a descent of -10
  // and cy 100, the baseline is 110 and the text spans 80 to 120.
  const float baseline = cy + (font->Ascent(em) + font->Descent(em)) * 0.5f;
  // Glyph quads are in the atlas's own pixel size, which need not be the size asked for.
  const float k = em / atlas->pixelSize;
  std::vector<Vertex2D> v;
  v.reserve(chars.size() * 6);
  for (size_t i = 0; i < chars.size(); ++i) {
    if (i > 0) x += font->Kerning(chars[i - 1], chars[i], em);
    ui::GlyphQuad q;
    // A glyph with no area, such as a space, adds no triangles but still moves x on below.
    if (atlas->Glyph(font->Drawable(chars[i]), &q) && q.max.x > q.min.x && q.max.y > q.min.y) {
      // The atlas's quads are y up from the baseline; the screen's y goes down.
      const float x0 = x + q.min.x * k, x1 = x + q.max.x * k;
      const float yTop = baseline - q.max.y * k, yBottom = baseline - q.min.y * k;
      const Vertex2D tl{{x0, yTop}, {q.uvMin.x, q.uvMax.y}, color}, tr{{x1, yTop}, {q.uvMax.x, q.uvMax.y}, color},
          br{{x1, yBottom}, {q.uvMax.x, q.uvMin.y}, color}, bl{{x0, yBottom}, {q.uvMin.x, q.uvMin.y}, color};
      for (const Vertex2D& corner : {tl, tr, br, tl, br, bl}) v.push_back(corner);
    }
    x += font->Advance(chars[i], em);
  }
  if (!v.empty()) r.SubmitTriangles(v.data(), v.size(), tex);
}

void AdPageView::Draw(Renderer2D& r, const AdPage& page, double seconds) {
  const Vec2 screen = r.screenSize();
  const AdPageLayout l = LayOutAdPage(page, screen.x, screen.y);
  // Text may shrink to half size, while the layout's unit stops at 1: on a 640 by 360 screen the
  // lettering is halved and the close button keeps its 72 pixels.
  const float unit = std::max(0.5f, std::min(screen.x / 1280.f, screen.y / 720.f));
  const Vec4 white(1.f), dim(1.f, 1.f, 1.f, 0.75f), ink(0.08f, 0.08f, 0.1f, 1.f);
  const Vec4 colour = NetworkColour(page.network);

  Box(r, l.screen, colour);
  Line(r, page.network, 64 * unit, screen.x * 0.5f, screen.y * 0.16f, white);
  Line(r, page.format == AdFormat::Page ? "Test interstitial" : "Test rewarded video", 28 * unit, screen.x * 0.5f,
       screen.y * 0.27f, dim);
  Box(r, l.body, Vec4(0.96f, 0.96f, 0.94f, 1.f));
  Line(r, "A test ad", 36 * unit, l.body.x + l.body.w * 0.5f, l.body.y + l.body.h * 0.38f, ink);
  Line(r, "Press here to visit the advertiser", 22 * unit, l.body.x + l.body.w * 0.5f, l.body.y + l.body.h * 0.66f,
       ink);
  if (!page.placement.empty())
    Line(r, page.placement, 16 * unit, screen.x * 0.5f, screen.y * 0.86f, dim);
  if (page.format == AdFormat::Video) {
    Line(r, CountdownText(page, seconds), 30 * unit, screen.x * 0.5f, screen.y * 0.93f, white);
    // Shown only while closing would lose the reward. The text is centred 200 units to the left of
    // the button's middle, to sit beside it.
    if (!page.ended && page.closableEarly)
      Line(r, "Closing now gives no reward", 18 * unit, l.close.x + l.close.w * 0.5f - 200 * unit,
           l.close.y + l.close.h * 0.5f, dim);
  }
  if (l.closeShown) {
    Box(r, l.close, Vec4(0.f, 0.f, 0.f, 0.55f));
    Line(r, "X", 40 * unit, l.close.x + l.close.w * 0.5f, l.close.y + l.close.h * 0.5f, white);
  }
}

// The handles are dropped even when there is no render system to destroy the textures with, so the
// next Line uploads afresh and never uses a stale one.
void AdPageView::Forget() {
  if (RenderSystem* r = RenderSystem::Current())
    for (auto& [size, tex] : atlases_)
      if (tex) r->DestroyTexture(tex);
  atlases_.clear();
}

}  // namespace eng::sdk
