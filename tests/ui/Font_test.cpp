// Damaged font files (cut short, bytes changed, fields crafted with their checksums made right):
// refused with a message naming the file, and the text falls back to the default font; a font
// that is accepted can be drawn without reading outside the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/Log.h"
#include "ui/Font.h"
#include "ui/Text.h"
#include "TrueTypeCheck.h"

namespace uitest {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Big-endian access to a font file and its tables, for crafting damage.
struct Ttf {
  std::vector<uint8_t> b;
  uint32_t U16(size_t o) const { return uint32_t(b[o]) << 8 | b[o + 1]; }
  uint32_t U32(size_t o) const { return U16(o) << 16 | U16(o + 2); }
  void Put16(size_t o, uint32_t v) {
    b[o] = uint8_t(v >> 8);
    b[o + 1] = uint8_t(v);
  }
  void Put32(size_t o, uint32_t v) {
    Put16(o, v >> 16);
    Put16(o + 2, v & 0xffff);
  }
  size_t Entry(const char* tag) const {
    for (size_t i = 0; i < U16(4); ++i)
      if (std::equal(tag, tag + 4, b.begin() + static_cast<long>(12 + 16 * i))) return 12 + 16 * i;
    ADD_FAILURE() << "no table " << tag;
    return 0;
  }
  size_t Table(const char* tag) const { return U32(Entry(tag) + 8); }
  size_t Length(const char* tag) const { return U32(Entry(tag) + 12); }
  size_t NumGlyphs() const { return U16(Table("maxp") + 4); }
  size_t Glyph(size_t g) const { return Table("glyf") + U32(Table("loca") + 4 * g); }  // long locations
  size_t GlyphLength(size_t g) const { return U32(Table("loca") + 4 * (g + 1)) - U32(Table("loca") + 4 * g); }
  // The first glyph with an outline of this kind.
  size_t First(bool composite) const {
    for (size_t g = 0; g < NumGlyphs(); ++g)
      if (GlyphLength(g) >= 10 && (int16_t(U16(Glyph(g))) < 0) == composite) return g;
    return 0;
  }
  // Makes every table's checksum right again, so that only the structure can tell the damage.
  void FixChecksums() {
    for (size_t i = 0; i < U16(4); ++i) {
      const size_t e = 12 + 16 * i, off = U32(e + 8), len = U32(e + 12);
      const bool head = std::equal(b.begin() + static_cast<long>(e), b.begin() + static_cast<long>(e + 4), "head");
      uint32_t sum = 0;
      for (size_t o = 0; o < len; o += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4; ++k) w = w << 8 | (o + k < len && off + o + k < b.size() ? b[off + o + k] : 0);
        if (!(head && o == 8)) sum += w;
      }
      Put32(e + 4, sum);
    }
  }
  // The Unicode map stb_truetype reads is the format 12 one; this points every record at format 4.
  size_t UseFormat4() {
    const size_t cmap = Table("cmap");
    size_t four = 0;
    for (size_t i = 0; i < U16(cmap + 2); ++i)
      if (U16(cmap + U32(cmap + 4 + 8 * i + 4)) == 4) four = U32(cmap + 4 + 8 * i + 4);
    for (size_t i = 0; i < U16(cmap + 2); ++i) Put32(cmap + 4 + 8 * i + 4, static_cast<uint32_t>(four));
    return cmap + four;
  }
};

const Ttf& DejaVu() {
  static const Ttf t{ReadAll(kDejaVu)};
  return t;
}

// Draws everything a font can be asked to draw: the atlas of a size, and every printable pair.
void DrawAll(const Font& f) {
  ASSERT_NE(f.Atlas(16), nullptr);
  std::vector<uint32_t> line;
  for (uint32_t c = 32; c < 256; ++c) line.push_back(c);
  line.push_back(0x2026);
  line.push_back(0x1F600);  // not in the atlases: drawn as '?'
  EXPECT_GE(f.Measure(line, 16), 0.f);
  for (uint32_t a = 32; a < 127; a += 3)
    for (uint32_t c = 32; c < 127; ++c) (void)f.Kerning(a, c, 16);
}

class FontTest : public UiTest {};

TEST_F(FontTest, TheBundledFontPassesItsCheck) {
  ASSERT_FALSE(DejaVu().b.empty()) << kDejaVu;
  TrueTypeCheck c = CheckTrueType(DejaVu().b);
  EXPECT_TRUE(c.ok) << c.problem;
  EXPECT_FALSE(c.dropGpos);
  EXPECT_FALSE(c.dropKern);
  EXPECT_EQ(c.numGlyphs, 6253);
}

struct Damage {
  const char* name;
  std::function<void(Ttf&)> apply;
  const char* reason;  // part of the message after "font refused: NAME: "
  bool fixChecksums = true;
};

std::vector<Damage> Damages() {
  return {
      {"empty", [](Ttf& t) { t.b.clear(); }, "too short for a font (0 bytes)", false},
      {"eleven bytes", [](Ttf& t) { t.b.resize(11); }, "too short for a font (11 bytes)", false},
      {"text", [](Ttf& t) { t.b.assign({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}); },
       "not a TrueType font", false},
      {"cut in the table directory", [](Ttf& t) { t.b.resize(100); }, "its table directory is cut off", false},
      {"cut in half", [](Ttf& t) { t.b.resize(t.b.size() / 2); }, "lies outside the file", false},
      {"one byte short", [](Ttf& t) { t.b.pop_back(); }, "table prep lies outside the file", false},
      {"a byte flipped in an outline", [](Ttf& t) { t.b[t.Glyph(t.First(false)) + 12] ^= 0x40; },
       "table glyf is damaged (checksum)", false},
      {"a byte flipped in the directory", [](Ttf& t) { t.b[t.Entry("hmtx") + 14] ^= 0x01; },
       "table hmtx is damaged (checksum)", false},
      {"a table placed past the end", [](Ttf& t) { t.Put32(t.Entry("loca") + 8, static_cast<uint32_t>(t.b.size())); },
       "table loca lies outside the file"},
      {"no glyph locations", [](Ttf& t) { t.b[t.Entry("loca")] = 'x'; }, "it has no loca table"},
      {"a glyph location going backwards",
       [](Ttf& t) { t.Put32(t.Table("loca") + 4 * 40, t.U32(t.Table("loca") + 4 * 39) - 4); },
       "glyph 40 lies outside glyf"},
      {"a contour count of 3000", [](Ttf& t) { t.Put16(t.Glyph(t.First(false)), 3000); }, "its contour ends are"},
      {"contour ends out of order", [](Ttf& t) { t.Put16(t.Glyph(t.First(false)) + 10, 0xfff0); },
       "glyph 0: its contour ends are out of order"},
      {"a composite built from itself",
       [](Ttf& t) { t.Put16(t.Glyph(t.First(true)) + 12, static_cast<uint32_t>(t.First(true))); },
       "is built from itself"},
      {"a composite part past the last glyph",
       [](Ttf& t) { t.Put16(t.Glyph(t.First(true)) + 12, static_cast<uint32_t>(t.NumGlyphs())); },
       ", past the last"},
      {"no horizontal metrics", [](Ttf& t) { t.Put16(t.Table("hhea") + 34, 0); }, "counts 0 metrics"},
      {"more long metrics than glyphs", [](Ttf& t) { t.Put16(t.Table("hhea") + 34, 60000); }, "counts 60000 metrics"},
      {"units per em of 0", [](Ttf& t) { t.Put16(t.Table("head") + 18, 0); }, "units per em 0"},
      {"an unknown location format", [](Ttf& t) { t.Put16(t.Table("head") + 50, 7); }, "glyph location format 7"},
      {"more glyphs than metrics", [](Ttf& t) { t.Put16(t.Table("maxp") + 4, 65535); }, "its hmtx table is cut off"},
      {"one glyph more than locations",
       [](Ttf& t) {
         t.Put16(t.Table("maxp") + 4, static_cast<uint32_t>(t.NumGlyphs() + 1));
         t.Put32(t.Entry("hmtx") + 12, static_cast<uint32_t>(t.Length("hmtx") + 2));  // its metrics are there
       },
       "its loca table is cut off"},
      {"a character map outside cmap",
       [](Ttf& t) {
         const size_t cmap = t.Table("cmap");
         for (size_t i = 0; i < t.U16(cmap + 2); ++i) t.Put32(cmap + 4 + 8 * i + 4, 0x00ffffff);
       },
       "its character map lies outside cmap"},
      {"a character map of a format stb cannot read",
       [](Ttf& t) { t.Put16(t.UseFormat4(), 2); }, "character map format 2 is not supported"},
      {"character map groups past the end", [](Ttf& t) {
         const size_t cmap = t.Table("cmap");
         t.Put32(cmap + t.U32(cmap + 4 + 8 * 4 + 4) + 12, 0x10000000);
       },
       "its character map is cut off"},
      {"a character map search steered outside", [](Ttf& t) { t.Put16(t.UseFormat4() + 12, 0xfffe); },
       "search fields are wrong"},
      {"a character map segment pointing outside cmap",
       [](Ttf& t) {
         const size_t m = t.UseFormat4();
         const size_t segs = t.U16(m + 6) / 2;
         t.Put16(m + 16 + 6 * segs, 0xfffe);  // the first segment's range offset
       },
       "points outside cmap"},
      {"'A' mapped past the last glyph",
       [](Ttf& t) {
         const size_t cmap = t.Table("cmap");
         const size_t m = cmap + t.U32(cmap + 4 + 8 * 4 + 4);  // the format 12 map stb reads
         for (size_t g = 0; g < t.U32(m + 12); ++g)
           if (t.U32(m + 16 + 12 * g) <= 'A' && 'A' <= t.U32(m + 16 + 12 * g + 4)) t.Put32(m + 16 + 12 * g + 8, 65000);
       },
       "a glyph past the last"},
  };
}

TEST_F(FontTest, DamagedFontsAreRefusedNamingTheFile) {
  const std::string path = ::testing::TempDir() + "damaged-font.ttf";
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.name);
    Ttf t = DejaVu();
    d.apply(t);
    if (d.fixChecksums) t.FixChecksums();
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(t.b.data()), static_cast<std::streamsize>(t.b.size()));
    }
    eng::Log::Capture log;
    EXPECT_EQ(Font::LoadFile(path), nullptr);
    const std::string expected = "font refused: " + path + ": ";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text.rfind(expected, 0), 0u) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find(d.reason, expected.size()), std::string::npos) << log.lines()[0].text;
  }
  std::remove(path.c_str());
}

TEST_F(FontTest, DamagedKerningIsDroppedAndTheFontStillDraws) {
  Ttf t = DejaVu();
  t.Put16(t.Table("GPOS") + 8, 0xfff0);  // the lookup list, past the table's end
  t.FixChecksums();
  eng::Log::Capture log;
  std::shared_ptr<Font> f = Font::FromBytes(t.b, "crafted.ttf");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "font crafted.ttf: its kerning is damaged"));
  DrawAll(*f);
  // stb reads kern only without GPOS; with GPOS dropped, the sound kern table is used.
  EXPECT_EQ(f->Kerning('A', 'V', 100), Font::Default()->Kerning('A', 'V', 100));
}

TEST_F(FontTest, ADamagedFontFallsBackToTheNextOne) {
  const std::string damaged = ::testing::TempDir() + "cut-font.ttf";
  {
    std::ofstream out(damaged, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(DejaVu().b.data()), 5000);
  }
  eng::Log::Capture log;
  std::shared_ptr<Font> f = Font::FirstUsable({"/no/such/font.ttf", damaged, kDejaVu});
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->name(), kDejaVu);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "font refused: " + damaged + ": "));
  EXPECT_FALSE(log.Contains("/no/such/font.ttf")) << "a missing file is simply not there";
  std::remove(damaged.c_str());

  // A text given a font that was refused draws with the default font.
  auto* text = Box("Label", root(), {0, 0}, {400, 100})->sceneObject().AddComponent<Text>();
  text->text = "Mission 3";
  text->font = Font::LoadFile(damaged);
  GraphicMesh m;
  text->Populate(m, 1.f);
  EXPECT_EQ(m.vertices.size(), 9u * 6u - 6u) << "every letter but the space";
}

// Seeded damage of every kind, checksums made right again half of the time: each font is either
// refused or can be drawn entirely (under the sanitizer build, without reading outside the file).
TEST_F(FontTest, RandomDamageIsRefusedOrHarmless) {
  std::mt19937 rng(20240611);
  int refused = 0, rounds = 0;
  eng::Log::SetQuiet(true);
  for (; rounds < 160; ++rounds) {
    Ttf t = DejaVu();
    const int kind = rounds % 4;
    if (kind == 0) {
      t.b.resize(rng() % t.b.size());
    } else {
      // Mostly where the counts and offsets are: the directory and the small tables.
      const size_t span = kind == 1 ? t.Table("glyf") : t.b.size();
      for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) t.b[rng() % span] ^= static_cast<uint8_t>(1 + rng() % 255);
    }
    if (kind != 3 && t.b.size() > 12 + 16 * 20) t.FixChecksums();
    std::shared_ptr<Font> f = Font::FromBytes(t.b, "random");
    if (!f) {
      ++refused;
      continue;
    }
    DrawAll(*f);
  }
  eng::Log::SetQuiet(false);
  // Both outcomes are exercised.
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, rounds);
}

}  // namespace
}  // namespace uitest
