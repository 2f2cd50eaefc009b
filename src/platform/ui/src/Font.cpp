/*
 * Loads TrueType fonts, measures text, packs glyphs into atlases and breaks text into lines.
 * FromBytes vets the file before stb_truetype parses it, and later lookups read the same kept
 * bytes. Info turns a code point into a glyph and its advance, and Advance, Kerning, Measure and
 * BreakLines build on it. Atlas packs exactly the ranges Info accepts as drawable, so kRanges ties
 * measuring to drawing. Lookups fill caches inside const methods and take no lock.
 */
#include "ui/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/Log.h"
#include "ui/Texture.h"
#include "TrueTypeCheck.h"

namespace eng::ui {

namespace {
// The run ends before first + count: {0x2013, 20} covers U+2013 to U+2026.
struct BakedRange {
  uint32_t first, count;
};
// Printable ASCII, Latin-1, and the marks from the en dash to the ellipsis.
constexpr BakedRange kRanges[] = {{32, 95}, {160, 96}, {0x2013, 20}};

bool InBakedRanges(uint32_t cp) {
  for (auto& r : kRanges)
    if (cp >= r.first && cp < r.first + r.count) return true;
  return false;
}

int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
}  // namespace

struct Font::StbInfo {
  stbtt_fontinfo info;
};

Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::vector<uint8_t> ttf, std::string name) {
  // stb_truetype trusts the file: a damaged one would crash at the first text drawn, not here.
  TrueTypeCheck check = CheckTrueType(ttf);
  if (!check.ok) {
    Log::Error("font refused: " + name + ": " + check.problem);
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  // stbtt_fontinfo points into these bytes instead of copying them, so they must be in place
  // before stbtt_InitFont and stay unchanged while the font lives.
  f->data_ = std::move(ttf);
  f->name_ = std::move(name);
  f->numGlyphs_ = check.numGlyphs;
  f->info_ = std::make_unique<StbInfo>();
  stbtt_fontinfo& info = f->info_->info;
  int offset = stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info, f->data_.data(), offset)) {
    Log::Error("font refused: " + f->name_ + ": not a TrueType font");
    return nullptr;
  }
  if (check.dropGpos || check.dropKern) {
    // An offset of 0 means "no such table" to stb. With gpos gone it falls back to kern if that is
    // still there, and otherwise the kerning is 0.
    if (check.dropGpos) info.gpos = 0;
    if (check.dropKern) info.kern = 0;
    Log::Warning("font " + f->name_ + ": its kerning is damaged (" + check.kerningProblem + "); drawn without it");
  }
  // The atlases are packed by stb itself, which takes whatever glyph the character map names.
  for (const BakedRange& r : kRanges) {
    for (uint32_t cp = r.first; cp < r.first + r.count; ++cp) {
      if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) >= f->numGlyphs_) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", cp);
        Log::Error("font refused: " + f->name_ + ": its character map gives " + code + " a glyph past the last");
        return nullptr;
      }
    }
  }
  // Pixels per font unit at an em of one pixel, such as 1/2048 for a font with 2048 units to the
  // em.
  f->emScale_ = stbtt_ScaleForMappingEmToPixels(&info, 1.f);
  stbtt_GetFontVMetrics(&info, &f->ascent_, &f->descent_, &f->lineGap_);
  return f;
}

std::shared_ptr<Font> Font::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("font refused: " + path + ": cannot open the file");
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    Log::Error("font refused: " + path + ": cannot read the file");
    return nullptr;
  }
  return FromBytes(std::move(bytes), path);
}

std::shared_ptr<Font> Font::FirstUsable(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    // A path that cannot be opened is passed over without a log line; a file that opens but is
    // refused logs its reason, and the next path is tried.
    if (!std::ifstream(p)) continue;
    if (auto font = LoadFile(p)) return font;
  }
  return nullptr;
}

std::vector<std::string> Font::DefaultPaths() {
  // The order is the preference. Default compares the loaded font's name with the first entry,
  // which works because LoadFile gives the path as the name.
  const std::string system = "/usr/share/fonts/truetype/dejavu/";
  // The bold face of the same package before no text at all.
  return {system + "DejaVuSans.ttf", std::string(SNIPER_DATA_DIR) + "/fonts/DejaVuSans.ttf", system + "DejaVuSans-Bold.ttf"};
}

std::shared_ptr<Font> Font::Default() {
  // Read once from fixed places: the same font for every engine of the process.
  static const std::shared_ptr<Font> font = [] {
    // A null result is kept as well: later calls return it without searching or logging again.
    std::shared_ptr<Font> first = FirstUsable(DefaultPaths());
    if (!first) {
      Log::Error("no UI font: DejaVuSans.ttf is in neither /usr/share/fonts/truetype/dejavu nor data/fonts, or is "
                 "damaged in both; texts will not show");
    } else if (first->name() != DefaultPaths().front()) {
      Log::Warning("UI font: using " + first->name());
    }
    return first;
  }();
  return font;
}

const Font::GlyphInfo& Font::Info(uint32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  GlyphInfo gi{cp, stbtt_FindGlyphIndex(&info_->info, static_cast<int>(cp)), 0};
  // A damaged map may name a glyph the font does not have; its metrics would be read past hmtx.
  if (gi.glyph <= 0 || gi.glyph >= numGlyphs_ || !InBakedRanges(cp)) {
    // Measured as '?' as well as drawn as one, so widths agree with the atlas, which holds nothing
    // outside kRanges. U+0416 comes here even when the font has a glyph for it.
    gi.drawable = '?';
    gi.glyph = stbtt_FindGlyphIndex(&info_->info, '?');
    if (gi.glyph < 0 || gi.glyph >= numGlyphs_) gi.glyph = 0;
  }
  int lsb = 0;
  stbtt_GetGlyphHMetrics(&info_->info, gi.glyph, &gi.advance, &lsb);
  return glyphs_.emplace(cp, gi).first->second;
}

uint32_t Font::Drawable(uint32_t cp) const { return Info(cp).drawable; }

float Font::Advance(uint32_t cp, float size) const { return Info(cp).advance * Scale(size); }

float Font::Kerning(uint32_t a, uint32_t b, float size) const {
  int ga = Info(a).glyph, gb = Info(b).glyph;
  // Keyed by glyph pair, the left one in the high half, so characters sharing a glyph share an
  // entry. The stored value is in font units and is scaled on return, so one entry serves
  // different sizes.
  uint64_t key = (uint64_t(uint32_t(ga)) << 32) | uint32_t(gb);
  auto it = kerning_.find(key);
  if (it == kerning_.end()) it = kerning_.emplace(key, stbtt_GetGlyphKernAdvance(&info_->info, ga, gb)).first;
  return it->second * Scale(size);
}

float Font::Measure(const std::vector<uint32_t>& line, float size) const {
  float w = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (i > 0) w += Kerning(line[i - 1], line[i], size);
    w += Advance(line[i], size);
  }
  return w;
}

bool FontAtlas::Glyph(uint32_t cp, GlyphQuad* out) const {
  // glyphs_ holds the ranges back to back and offset is where each starts: U+00A1 is the second of
  // its range, at 95 + 1 = 96. When no range matches, *out is left untouched.
  for (auto& r : ranges_)
    if (cp >= r.first && cp < r.first + r.count) {
      *out = glyphs_[r.offset + (cp - r.first)];
      return true;
    }
  return false;
}

const FontAtlas* Font::Atlas(int pixelSize) const {
  // The clamped size is the cache key, so sizes 1 and 4 share an atlas.
  pixelSize = std::clamp(pixelSize, 4, kMaxPixelSize);
  auto it = atlases_.find(pixelSize);
  if (it != atlases_.end()) return it->second.get();

  constexpr size_t kRangeCount = std::size(kRanges);
  size_t total = 0;
  for (auto& r : kRanges) total += r.count;
  std::vector<stbtt_packedchar> chars(total);
  // A first guess of three quarters of an em square a glyph: 211 glyphs at size 16 give
  // sqrt(40512), about 201, so 256 wide.
  int w = std::max(64, NextPow2(static_cast<int>(std::sqrt(total * pixelSize * pixelSize * 0.75))));
  int h = w;
  std::vector<uint8_t> bitmap;
  bool packed = false;
  // Each failure doubles one side: 256x256, 256x512 (width by height), 512x512. The height is
  // never less than the width, so testing it bounds both.
  while (!packed && h <= 4096) {
    bitmap.assign(static_cast<size_t>(w) * h, 0);
    stbtt_pack_context pc;
    // Stride 0 means tightly packed rows; the padding of 1 keeps neighbouring glyphs apart when
    // the texture is filtered.
    if (!stbtt_PackBegin(&pc, bitmap.data(), w, h, 0, 1, nullptr)) break;
    stbtt_PackSetOversampling(&pc, 1, 1);
    stbtt_pack_range ranges[kRangeCount];
    size_t off = 0;
    for (size_t i = 0; i < kRangeCount; ++i) {
      ranges[i] = {};
      // STBTT_POINT_SIZE makes this an em size, not an ascent-to-descent height, to match
      // emScale_; otherwise drawn glyphs and measured widths would disagree.
      ranges[i].font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
      ranges[i].first_unicode_codepoint_in_range = static_cast<int>(kRanges[i].first);
      ranges[i].num_chars = static_cast<int>(kRanges[i].count);
      ranges[i].chardata_for_range = chars.data() + off;
      off += kRanges[i].count;
    }
    packed = stbtt_PackFontRanges(&pc, data_.data(), 0, ranges, static_cast<int>(kRangeCount)) == 1;
    stbtt_PackEnd(&pc);
    if (!packed) {
      if (w == h)
        h *= 2;
      else
        w *= 2;
    }
  }
  auto atlas = std::make_unique<FontAtlas>();
  atlas->pixelSize = pixelSize;
  if (!packed) {
    Log::Error("font " + name_ + ": glyphs of size " + std::to_string(pixelSize) + " do not fit an atlas");
    // A clear pixel and no ranges, so Glyph finds nothing. This atlas is cached like the others,
    // so the failure is logged once for each size.
    atlas->texture = std::make_shared<Texture2D>(1, 1, std::vector<uint8_t>{255, 255, 255, 0});
  } else {
    // Only the rows the glyphs reach are kept (the packer fills from the top), one byte a pixel.
    int used = 1;
    for (const stbtt_packedchar& c : chars) used = std::max(used, static_cast<int>(c.y1) + 1);
    // Lowered before the texture coordinates are worked out, since they divide by the final
    // height. The width stays, so shortening the buffer drops whole rows from the bottom.
    h = std::min(h, used);
    bitmap.resize(static_cast<size_t>(w) * h);
    bitmap.shrink_to_fit();
    atlas->texture = Texture2D::Coverage(w, h, std::move(bitmap));
    size_t off = 0;
    for (auto& r : kRanges) {
      atlas->ranges_.push_back({r.first, r.count, off});
      for (uint32_t i = 0; i < r.count; ++i) {
        const stbtt_packedchar& c = chars[off + i];
        GlyphQuad q;
        // stb's offsets grow downwards from the baseline and the quad's y grows upwards, so signs
        // flip and the edges swap: yoff -10 and yoff2 2 give y from -2 to 10. Texture v still runs
        // down, so the lower corner takes y1.
        q.min = {c.xoff, -c.yoff2};
        q.max = {c.xoff2, -c.yoff};
        q.uvMin = {c.x0 / float(w), c.y1 / float(h)};
        q.uvMax = {c.x1 / float(w), c.y0 / float(h)};
        q.advance = c.xadvance;
        atlas->glyphs_.push_back(q);
      }
      off += r.count;
    }
  }
  // Taken before the move; the atlas itself stays where it is when the map takes ownership.
  const FontAtlas* raw = atlas.get();
  atlases_[pixelSize] = std::move(atlas);
  return raw;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A bad lead byte, a sequence cut off by the end or a wrong continuation byte becomes U+FFFD
    // and skips one byte only, so what follows is still read: E2 41 gives U+FFFD and then 'A'.
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      uint8_t cc = static_cast<uint8_t>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

TextLines BreakLines(const Font& font, std::string_view text, float size, float wrapWidth) {
  TextLines out;
  auto push = [&](std::vector<uint32_t> line) {
    float w = font.Measure(line, size);
    out.maxWidth = std::max(out.maxWidth, w);
    out.widths.push_back(w);
    out.lines.push_back(std::move(line));
  };
  std::vector<uint32_t> cps = DecodeUtf8(text);
  // Starting with one paragraph means there is always at least one line: empty text gives one
  // empty line, and a trailing newline adds one.
  std::vector<std::vector<uint32_t>> paragraphs(1);
  for (uint32_t c : cps) {
    if (c == '\r') continue;
    if (c == '\n')
      paragraphs.emplace_back();
    else
      paragraphs.back().push_back(c);
  }
  for (auto& para : paragraphs) {
    if (wrapWidth <= 0 || font.Measure(para, size) <= wrapWidth) {
      push(para);
      continue;
    }
    std::vector<uint32_t> line;
    size_t i = 0;
    while (i < para.size()) {
      // Words end at single spaces, so two spaces between words give an empty word, which keeps
      // the second space if the line has room.
      size_t j = i;
      while (j < para.size() && para[j] != ' ') ++j;
      std::vector<uint32_t> word(para.begin() + i, para.begin() + j);
      std::vector<uint32_t> candidate = line;
      if (!candidate.empty()) candidate.push_back(' ');
      candidate.insert(candidate.end(), word.begin(), word.end());
      if (font.Measure(candidate, size) <= wrapWidth) {
        line = std::move(candidate);
      } else {
        if (!line.empty()) push(std::move(line));
        // A moved-from vector has no guaranteed contents, so it is emptied before reuse.
        line.clear();
        // A word too long for a line of its own breaks between characters.
        for (uint32_t c : word) {
          line.push_back(c);
          // The size test lets a single character wider than wrapWidth stand alone instead of
          // pushing an empty line. The last piece stays in line, so the next word may join it.
          if (line.size() > 1 && font.Measure(line, size) > wrapWidth) {
            line.pop_back();
            push(std::move(line));
            line = {c};
          }
        }
      }
      i = j + 1;  // past the space
    }
    push(std::move(line));
  }
  return out;
}

}  // namespace eng::ui
