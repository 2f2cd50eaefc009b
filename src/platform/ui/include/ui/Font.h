#pragma once
// TrueType fonts through stb_truetype: metrics for layout (resolution independent, in units of the
// font size, which is the em size) and glyph atlases baked lazily per pixel size.
//
// The default font is DejaVu Sans from the system (fonts-dejavu-core), else data/fonts, else the
// system's DejaVu Sans Bold; a damaged file is refused and the next one used. Atlases
// cover printable ASCII, Latin-1 and the common typographic marks (dashes, quotes, bullet,
// ellipsis); any other character draws as '?'.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"

namespace eng::ui {

class Texture2D;

struct GlyphQuad {
  Vec2 min, max;      // pixels relative to the pen on the baseline, y up
  Vec2 uvMin, uvMax;  // of the lower-left and upper-right corners
  float advance = 0;  // pixels
};

class FontAtlas {
 public:
  int pixelSize = 0;
  std::shared_ptr<Texture2D> texture;
  bool Glyph(uint32_t codepoint, GlyphQuad* out) const;

 private:
  friend class Font;
  struct Range {
    uint32_t first, count;
    size_t offset;
  };
  std::vector<Range> ranges_;
  std::vector<GlyphQuad> glyphs_;
};

class Font {
 public:
  // Largest pixel size baked; bigger text scales the largest atlas.
  static constexpr int kMaxPixelSize = 128;

  // The first usable of DefaultPaths(); null, with a logged error, when none is.
  static std::shared_ptr<Font> Default();
  static std::vector<std::string> DefaultPaths();
  // A file that is missing, unreadable, not a TrueType font or damaged (see TrueTypeCheck) is
  // refused: null, with an error naming it. A text whose font is null draws with Default().
  static std::shared_ptr<Font> LoadFile(const std::string& path);
  static std::shared_ptr<Font> FromBytes(std::vector<uint8_t> ttf, std::string name);
  // The first of `paths` that exists and loads; null when none does.
  static std::shared_ptr<Font> FirstUsable(const std::vector<std::string>& paths);
  ~Font();

  const std::string& name() const { return name_; }
  float Ascent(float size) const { return ascent_ * Scale(size); }
  float Descent(float size) const { return descent_ * Scale(size); }  // below the baseline: negative
  float LineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * Scale(size); }
  float Advance(uint32_t codepoint, float size) const;
  float Kerning(uint32_t a, uint32_t b, float size) const;
  // Width of one line of text (no wrapping).
  float Measure(const std::vector<uint32_t>& line, float size) const;

  // The character drawn for `codepoint` ('?' when neither the font nor the atlases have it).
  uint32_t Drawable(uint32_t codepoint) const;
  const FontAtlas* Atlas(int pixelSize) const;
  size_t atlasCount() const { return atlases_.size(); }

 private:
  Font() = default;
  float Scale(float size) const { return size * emScale_; }
  struct StbInfo;
  std::unique_ptr<StbInfo> info_;
  std::vector<uint8_t> data_;
  std::string name_;
  float emScale_ = 0;  // size 1 -> font units
  int numGlyphs_ = 0;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;
  mutable std::map<int, std::unique_ptr<FontAtlas>> atlases_;
  struct GlyphInfo {
    uint32_t drawable;
    int glyph;
    int advance;  // font units
  };
  const GlyphInfo& Info(uint32_t cp) const;
  mutable std::map<uint32_t, GlyphInfo> glyphs_;
  mutable std::map<uint64_t, int> kerning_;
};

// UTF-8 to code points; invalid bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view s);

// Lines of a text broken at newlines and, when `wrapWidth` > 0, at spaces (or inside a word
// that alone is too long) so that no line is wider than `wrapWidth`.
struct TextLines {
  std::vector<std::vector<uint32_t>> lines;
  std::vector<float> widths;
  float maxWidth = 0;
};
TextLines BreakLines(const Font& font, std::string_view text, float size, float wrapWidth);

}  // namespace eng::ui
