#pragma once
// Checks a TrueType file before stb_truetype reads it. stb_truetype trusts every offset and count
// in the file, so a truncated or damaged font makes it read (and write) outside its buffers at
// the first text drawn. This walks the same tables the same way and refuses what stb would
// mishandle: the table directory and each table's place in the file and checksum; head, maxp,
// hhea, hmtx, loca; every glyph's outline in glyf (composites: their parts, without cycles); the
// character map stb picks; and the kerning table stb uses (GPOS, else kern), which is only
// dropped when damaged.
#include <cstdint>
#include <span>
#include <string>

namespace eng::ui {

struct TrueTypeCheck {
  bool ok = false;
  std::string problem;  // why the font cannot be used; empty when ok
  int numGlyphs = 0;
  // Damaged kerning: stb must be kept from it (the font is still usable without kerning).
  bool dropGpos = false;
  bool dropKern = false;
  std::string kerningProblem;
};

TrueTypeCheck CheckTrueType(std::span<const uint8_t> file);

}  // namespace eng::ui
