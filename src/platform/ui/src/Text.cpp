/*
 * Breaks text into lines within a rectangle and turns the glyphs into textured quads.
 * OnPopulateMesh collects the layout inputs in a Shape and calls BuildGlyphs only when they differ
 * from the last ones. The cached quads are white and get their colour on each call, so a new
 * colour needs no new layout. Layout works in local units; pixelsPerUnit serves only to choose the
 * atlas resolution.
 */
#include "ui/Text.h"

#include <algorithm>
#include <cmath>

#include "ui/Font.h"

namespace eng::ui {

namespace {
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower
}  // namespace

const Font* Text::ResolveFont() const { return font ? font.get() : Font::Default().get(); }

bool Text::Fits(const Font& f, int size, const Rect& r) const {
  bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  TextLines lines = BreakLines(f, text, static_cast<float>(size), wrap ? r.width : 0.f);
  float h = lines.lines.size() * f.LineHeight(static_cast<float>(size)) * lineSpacing;
  // The small slack keeps rounding from rejecting text that fits exactly.
  return lines.maxWidth <= r.width + 1e-3f && h <= r.height + 1e-3f;
}

int Text::AppliedFontSize(const Rect& r) const {
  if (!resizeTextForBestFit) return fontSize;
  const Font* f = ResolveFont();
  // Keeps 1 <= lo <= hi even if the two limits are swapped or not positive.
  int lo = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
  int hi = std::max(lo, resizeTextMaxSize);
  if (!f) return lo;
  // When even the smallest size does not fit it is used anyway, and the text overflows.
  if (!Fits(*f, lo, r)) return lo;
  while (lo < hi) {
    // Rounding up makes the search end: with lo 10 and hi 11, mid is 11, whereas rounding down
    // would give 10 again and again. The search relies on smaller sizes fitting whenever a larger
    // one does.
    int mid = (lo + hi + 1) / 2;
    if (Fits(*f, mid, r))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

float Text::preferredWidth() const {
  const Font* f = ResolveFont();
  return f ? BreakLines(*f, text, static_cast<float>(fontSize), 0.f).maxWidth : 0.f;
}

float Text::preferredHeight() const {
  const Font* f = ResolveFont();
  if (!f) return 0.f;
  float wrapWidth = horizontalOverflow == HorizontalWrapMode::Wrap ? rect().width : 0.f;
  // Uses fontSize as set, not the best-fit size.
  size_t n = BreakLines(*f, text, static_cast<float>(fontSize), wrapWidth).lines.size();
  return n * f->LineHeight(static_cast<float>(fontSize)) * lineSpacing;
}

Text::Shape Text::ShapeNow(const Font* f, const Rect& r, float ppu) const {
  return {text, f, fontSize, resizeTextMinSize, resizeTextMaxSize, resizeTextForBestFit, alignment, lineSpacing, ppu,
          horizontalOverflow, verticalOverflow, r.x, r.y, r.width, r.height};
}

void Text::OnPopulateMesh(GraphicMesh& out, const Rect& rect, float pixelsPerUnit) const {
  const Font* f = ResolveFont();
  if (!f || text.empty()) return;
  Shape now = ShapeNow(f, rect, pixelsPerUnit);
  if (!shaped_ || !(now == shape_)) {
    BuildGlyphs(*f, rect, pixelsPerUnit);
    shape_ = std::move(now);
    shaped_ = true;
  }
  if (glyphs_.empty()) return;
  const Vec4 col = drawColor();
  out.texture = atlasTexture_;
  out.vertices.reserve(out.vertices.size() + glyphs_.size());
  for (const UIVertex& v : glyphs_) out.vertices.push_back({v.pos, v.uv, col});
}

void Text::BuildGlyphs(const Font& font, const Rect& r, float pixelsPerUnit) const {
  const Font* f = &font;
  glyphs_.clear();
  // Cleared first, so that an early return leaves no glyphs tied to an old atlas.
  atlasTexture_.reset();
  const float size = static_cast<float>(AppliedFontSize(r));
  if (size <= 0) return;
  TextLines lines = BreakLines(*f, text, size, horizontalOverflow == HorizontalWrapMode::Wrap ? r.width : 0.f);
  const float lh = f->LineHeight(size) * lineSpacing;
  size_t n = lines.lines.size();
  if (verticalOverflow == VerticalWrapMode::Truncate && lh > 0) {
    // Only whole lines count: height 50 with line height 20 keeps 2. At least one line stays,
    // however low the rectangle.
    size_t fit = static_cast<size_t>(std::floor((r.height + 1e-3f) / lh));
    n = std::min(n, std::max<size_t>(1, fit));
  }
  const float block = n * lh;
  // Top edge of the text block. Middle row, rectangle 0 to 100, block 40: (100 + 40) / 2 = 70,
  // which leaves 30 above and below.
  float top = Row(alignment) == 0 ? r.y + r.height : Row(alignment) == 1 ? r.y + (r.height + block) * 0.5f : r.y + block;

  // The atlas is requested in screen pixels, so size 20 at 2 pixels per unit asks for 40. The
  // scale below goes by the atlas's own pixelSize.
  const FontAtlas* atlas = f->Atlas(static_cast<int>(std::lround(size * std::max(pixelsPerUnit, 1e-3f))));
  if (!atlas) return;
  const float k = size / atlas->pixelSize;  // local units per atlas pixel
  const Vec4 col(1.f);
  atlasTexture_ = atlas->texture;
  GraphicMesh out;
  for (size_t i = 0; i < n; ++i) {
    const auto& line = lines.lines[i];
    float w = lines.widths[i];
    float x = Column(alignment) == 0 ? r.x : Column(alignment) == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    float baseline = top - f->Ascent(size) - i * lh;
    for (size_t c = 0; c < line.size(); ++c) {
      if (c > 0) x += f->Kerning(line[c - 1], line[c], size);
      GlyphQuad q;
      // Glyphs without area, such as a space, add no quad but still advance x.
      if (atlas->Glyph(f->Drawable(line[c]), &q) && q.max.x > q.min.x && q.max.y > q.min.y) {
        Vec2 mn = Vec2(x, baseline) + q.min * k, mx = Vec2(x, baseline) + q.max * k;
        out.AddQuad({mn, q.uvMin, col}, {{mn.x, mx.y}, {q.uvMin.x, q.uvMax.y}, col}, {mx, q.uvMax, col},
                    {{mx.x, mn.y}, {q.uvMax.x, q.uvMin.y}, col});
      }
      x += f->Advance(line[c], size);
    }
  }
  glyphs_ = std::move(out.vertices);
}

}  // namespace eng::ui
