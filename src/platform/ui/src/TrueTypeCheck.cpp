/*
 * Walks a font's bytes in the order stb_truetype would and returns either ok or the first reason
 * to refuse them. CheckTrueType finds the tables through the directory, proves that each lies
 * inside the file, and hands table-sized views to helpers that report a problem as a non-empty
 * string and success as an empty one. The order matters: the glyph count read from maxp bounds the
 * metrics, glyph locations, part numbers and kerning coverage checked after it. A bad outline or
 * character map ends the check, while bad kerning only sets a drop flag.
 */
#include "TrueTypeCheck.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace eng::ui {

namespace {

// A table (or the file) as bounds-checked big-endian reads; every offset is relative to its start.
class Bytes {
 public:
  // Needed by the map of tables in CheckTrueType, whose operator[] requires a default value.
  Bytes() = default;
  Bytes(const uint8_t* p, uint64_t n) : p_(p), n_(n) {}
  uint64_t size() const { return n_; }
  // Compares by subtraction because offset + length could wrap; n_ - offset is only evaluated once
  // offset <= n_. In 10 bytes, Has(8, 2) holds and Has(8, 3) does not. Has(10, 0) also holds, so a
  // zero length tests that a cursor has not run past the end.
  bool Has(uint64_t offset, uint64_t length) const { return offset <= n_ && length <= n_ - offset; }
  // The readers do no checking of their own: a caller must have covered the range with Has first.
  uint8_t U8(uint64_t o) const { return p_[o]; }
  uint16_t U16(uint64_t o) const { return static_cast<uint16_t>(p_[o] << 8 | p_[o + 1]); }
  // Values from 0x8000 up turn negative, so a contour count of 0xFFFF reads as -1 and marks a
  // composite in CheckGlyph.
  int16_t S16(uint64_t o) const { return static_cast<int16_t>(U16(o)); }
  // Each high byte is widened to unsigned before its shift; as a plain int, a byte of 0x80 or more
  // shifted by 24 would run into the sign bit.
  uint32_t U32(uint64_t o) const {
    return static_cast<uint32_t>(p_[o]) << 24 | static_cast<uint32_t>(p_[o + 1]) << 16 |
           static_cast<uint32_t>(p_[o + 2]) << 8 | p_[o + 3];
  }
  // The view shares the file's memory and checks nothing, so the range must have passed Has and
  // the caller's bytes must outlive it.
  Bytes Sub(uint64_t offset, uint64_t length) const { return {p_ + offset, length}; }
  const uint8_t* data() const { return p_; }

 private:
  const uint8_t* p_ = nullptr;
  uint64_t n_ = 0;
};

// Makes a tag from the file fit for a message. Bytes from 0x80 up become '?' whether char is
// signed or not: they fail the lower bound in one case and the upper in the other.
std::string Tag(uint32_t t) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((t >> shift) & 0xff);
    s += c >= 0x20 && c < 0x7f ? c : '?';
  }
  return s;
}

// The array of five is four letters and the terminator, so a literal of another length does not
// compile. "glyf" gives 0x676C7966.
constexpr uint32_t TagOf(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}

// The sum of the table as big-endian words, zero-padded; the head table's sum leaves out its
// checkSumAdjustment (bytes 8 to 11).
uint32_t Checksum(const Bytes& t, bool head) {
  // Unsigned, so the sum wraps modulo 2^32. The five bytes 00 00 00 01 02 give 0x00000001 +
  // 0x02000000 = 0x02000001.
  uint32_t sum = 0;
  for (uint64_t o = 0; o < t.size(); o += 4) {
    uint32_t w = 0;
    for (uint64_t k = 0; k < 4; ++k) w = w << 8 | (o + k < t.size() ? t.U8(o + k) : 0);
    if (head && o == 8) w = 0;
    sum += w;
  }
  return sum;
}

struct Glyphs {
  Bytes glyf;
  std::vector<uint64_t> offsets;  // numGlyphs + 1, into glyf
};

// One outline, read the way stb_truetype reads it; adds the parts of a composite to `parts`.
std::string CheckGlyph(const Bytes& g, int numGlyphs, std::vector<uint16_t>& parts) {
  if (!g.Has(0, 10)) return "shorter than its header";
  // The sign picks the layout: above zero a simple outline, zero nothing to draw, below zero a
  // list of parts.
  const int contours = g.S16(0);
  if (contours > 0) {
    const uint64_t ends = 10;
    // The 2 extra bytes are the instruction length that follows the contour ends and is read
    // further down.
    if (!g.Has(ends, 2 * uint64_t(contours) + 2)) return "its contour ends are cut off";
    int last = -1;
    for (int c = 0; c < contours; ++c) {
      const int end = g.U16(ends + 2 * uint64_t(c));
      // Strictly rising from -1, the ends guarantee at least one point, and last + 1 is the point
      // count that sizes the flags.
      if (end <= last) return "its contour ends are out of order";
      last = end;
    }
    const uint64_t points = uint64_t(last) + 1;
    uint64_t at = ends + 2 * uint64_t(contours);
    at += 2 + g.U16(at);  // past the instructions
    if (!g.Has(at, 0)) return "its instructions are cut off";
    std::vector<uint8_t> flags(points);
    // Flags are run-length coded: bit 8 says that a repeat count follows. A flag of 0x09 followed
    // by 3 fills four entries. A run that goes on past the last point is cut there, so it cannot
    // write beyond the vector.
    for (uint64_t i = 0; i < points;) {
      if (!g.Has(at, 1)) return "its flags are cut off";
      const uint8_t f = g.U8(at++);
      uint64_t repeat = 0;
      if (f & 8) {
        if (!g.Has(at, 1)) return "its flags are cut off";
        repeat = g.U8(at++);
      }
      for (uint64_t r = 0; r <= repeat && i < points; ++r) flags[i++] = f;
    }
    // Adds up the bytes of the x and y arrays, which lie back to back, so that one bounds check
    // covers both. A coordinate takes 1 byte when short, 0 when it repeats the previous one, else
    // 2. Flag 0x12 means a 1-byte x and a 2-byte y, so 3 bytes.
    uint64_t coordinates = 0;
    for (uint8_t f : flags) {
      coordinates += (f & 2) ? 1 : (f & 16) ? 0 : 2;
      coordinates += (f & 4) ? 1 : (f & 32) ? 0 : 2;
    }
    if (!g.Has(at, coordinates)) return "its coordinates are cut off";
    // A last contour of one off-curve point makes stb look one point past the end.
    const int lastStart = contours > 1 ? g.U16(ends + 2 * uint64_t(contours - 2)) + 1 : 0;
    // With contour ends 3 and 4 there are 5 points and the last contour starts at 4, the last
    // point, so it is refused unless that point is on the curve.
    if (uint64_t(lastStart) == points - 1 && !(flags[points - 1] & 1)) return "its last contour is a lone off-curve point";
    return {};
  }
  if (contours == 0) return {};
  uint64_t at = 10;
  for (bool more = true; more;) {
    if (!g.Has(at, 4)) return "its parts are cut off";
    const uint16_t f = g.U16(at);
    const uint16_t part = g.U16(at + 2);
    at += 4;
    // Parts placed by matching points are not supported by stb (it asserts).
    if (!(f & 2)) return "it places a part by matching points";
    // This bound lets CheckComposites use a part number as an index without testing it again.
    if (part >= numGlyphs) return "a part is glyph " + std::to_string(part) + ", past the last";
    // The record's length depends on its flags: arguments as words or bytes, then a scale of 2, 4
    // or 8 bytes or none. Flags 0x23 mean 4 argument bytes, no scale and another part after this
    // one.
    at += (f & 1) ? 4 : 2;
    at += (f & 8) ? 2 : (f & 0x40) ? 4 : (f & 0x80) ? 8 : 0;
    if (!g.Has(at, 0)) return "its parts are cut off";
    parts.push_back(part);
    more = f & 0x20;
  }
  return {};
}

// stb draws a composite by drawing its parts, recursively.
std::string CheckComposites(const std::vector<std::vector<uint16_t>>& parts) {
  constexpr int kMaxDepth = 16;
  const size_t n = parts.size();
  std::vector<uint8_t> state(n, 0);  // 0 new, 1 on the path, 2 done
  std::vector<int> depth(n, 0);
  for (size_t root = 0; root < n; ++root) {
    // A glyph finished under an earlier root is not walked again, and one without parts keeps its
    // initial depth of 0.
    if (state[root] || parts[root].empty()) continue;
    std::vector<std::pair<size_t, size_t>> stack{{root, 0}};
    state[root] = 1;
    while (!stack.empty()) {
      // Both names refer into the stack, so they must not be used after the push_back below, which
      // can move its entries.
      auto& [g, next] = stack.back();
      if (next < parts[g].size()) {
        const size_t p = parts[g][next++];
        // A part that is still on the path leads back to itself. Meeting a finished part twice is
        // fine, as two glyphs may share one.
        if (state[p] == 1) return "glyph " + std::to_string(g) + " is built from itself";
        if (state[p] == 0) {
          state[p] = 1;
          stack.push_back({p, 0});
          // A finished part is not walked again; its recorded depth stands in for the levels below
          // it, since this path may reach it from further down than the first one did.
          if (stack.size() > kMaxDepth) return "glyph " + std::to_string(root) + " nests its parts too deep";
        } else if (depth[p] + stack.size() > kMaxDepth) {
          return "glyph " + std::to_string(root) + " nests its parts too deep";
        }
        continue;
      }
      // No parts gives 0, otherwise one more than the deepest part. All the parts are finished by
      // now, so their depths are final.
      int d = 0;
      for (uint16_t p : parts[g]) d = std::max(d, depth[p] + 1);
      depth[g] = d;
      state[g] = 2;
      stack.pop_back();
    }
  }
  return {};
}

// The subtable stb_truetype picks (the last Unicode one), read as it reads it.
std::string CheckCmap(const Bytes& cmap) {
  if (!cmap.Has(0, 4)) return "cmap is cut off";
  const uint16_t records = cmap.U16(2);
  if (!cmap.Has(4, 8 * uint64_t(records))) return "cmap's encodings are cut off";
  // Optional, because 0 is a value the file can hold and must not be mistaken for no match.
  std::optional<uint64_t> chosen;
  for (uint16_t i = 0; i < records; ++i) {
    const uint64_t r = 4 + 8 * uint64_t(i);
    const uint16_t platform = cmap.U16(r), encoding = cmap.U16(r + 2);
    if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) chosen = cmap.U32(r + 4);
  }
  if (!chosen) return "no Unicode character map";
  const uint64_t m = *chosen;
  if (!cmap.Has(m, 2)) return "its character map lies outside cmap";
  const uint16_t format = cmap.U16(m);
  switch (format) {
    case 0: {
      if (!cmap.Has(m, 6)) return "its character map is cut off";
      // The length counts the subtable's own 6-byte header, so a smaller one cannot be right.
      const uint16_t length = cmap.U16(m + 2);
      if (length < 6 || !cmap.Has(m, length)) return "its character map is cut off";
      return {};
    }
    case 6:
      if (!cmap.Has(m, 10) || !cmap.Has(m + 10, 2 * uint64_t(cmap.U16(m + 8)))) return "its character map is cut off";
      return {};
    case 12:
    case 13:
      // The group count has 32 bits, so the product is taken in 64: 0x15555556 groups of 12 bytes
      // would otherwise wrap to 8 and pass.
      if (!cmap.Has(m, 16) || !cmap.Has(m + 16, 12 * uint64_t(cmap.U32(m + 12)))) return "its character map is cut off";
      return {};
    case 4: {
      if (!cmap.Has(m, 14)) return "its character map is cut off";
      const uint16_t segX2 = cmap.U16(m + 6);
      // The file stores twice the segment count, so an odd value is refused along with zero.
      const uint64_t segs = segX2 / 2;
      if (segs == 0 || (segX2 & 1)) return "its character map has no segments";
      // A 14-byte header, four arrays of 2 bytes per segment, and 2 bytes of padding after the
      // first array.
      if (!cmap.Has(m, 16 + 8 * segs)) return "its character map is cut off";
      // stb's binary search steers by these; only the values they must have keep it in the table.
      uint64_t pow = 1, log = 0;
      while (pow * 2 <= segs) pow *= 2, ++log;
      // pow is the largest power of two not above segs and log its exponent. For 5 segments they
      // are 4 and 2, so the three fields must be 8, 2 and 2.
      if (cmap.U16(m + 8) != 2 * pow || cmap.U16(m + 10) != log || cmap.U16(m + 12) != 2 * segs - 2 * pow)
        return "its character map's search fields are wrong";
      // Adding 4 * segs to starts steps over the starts and the deltas. With 5 segments the arrays
      // checked here begin at m + 14, m + 26 and m + 46.
      const uint64_t ends = m + 14, starts = ends + 2 * segs + 2, rangeOffsets = starts + 4 * segs;
      for (uint64_t s = 0; s < segs; ++s) {
        const uint16_t start = cmap.U16(starts + 2 * s), end = cmap.U16(ends + 2 * s);
        const uint16_t ro = cmap.U16(rangeOffsets + 2 * s);
        // A zero range offset means that the segment uses no glyph array, and a segment with start
        // > end holds no character.
        if (ro == 0 || start > end) continue;
        // A range offset counts from its own position in the array. A segment for characters 65 to
        // 90 needs 26 entries, 52 bytes, from there; they are held to the end of cmap, not of the
        // subtable.
        const uint64_t first = rangeOffsets + 2 * s + ro;
        if (!cmap.Has(first, 2 * (uint64_t(end - start) + 1))) return "its character map points outside cmap";
      }
      return {};
    }
    default:
      return "character map format " + std::to_string(format) + " is not supported";
  }
}

std::string CheckKern(const Bytes& kern) {
  if (!kern.Has(0, 4)) return "kern is cut off";
  if (kern.U16(2) < 1) return {};
  if (!kern.Has(0, 10)) return "kern is cut off";
  // Only the first subtable is looked at, and its pairs are measured only when this field is 1.
  // They start at byte 18 with 6 bytes each, so 100 pairs need 618 bytes.
  if (kern.U16(8) != 1) return {};
  if (!kern.Has(0, 12) || !kern.Has(18, 6 * uint64_t(kern.U16(10)))) return "kern's pairs are cut off";
  return {};
}

// The largest coverage index a glyph below numGlyphs can get, or nothing when none gets one.
std::optional<uint64_t> MaxCoverage(const Bytes& t, uint64_t cov, int numGlyphs, std::string& why) {
  // An empty result has two meanings: with why set the table is damaged, without it no glyph is
  // covered. The caller has to test why first.
  if (!t.Has(cov, 4)) return why = "a coverage table is cut off", std::nullopt;
  const uint16_t format = t.U16(cov), count = t.U16(cov + 2);
  if (format == 1) {
    if (!t.Has(cov + 4, 2 * uint64_t(count))) return why = "a coverage table is cut off", std::nullopt;
    if (count == 0) return std::nullopt;
    return uint64_t(count) - 1;
  }
  if (format == 2) {
    if (!t.Has(cov + 4, 6 * uint64_t(count))) return why = "a coverage table is cut off", std::nullopt;
    std::optional<uint64_t> best;
    for (uint64_t r = 0; r < count; ++r) {
      const uint64_t rec = cov + 4 + 6 * r;
      const uint16_t start = t.U16(rec), end = t.U16(rec + 2);
      // Glyphs past the last are never looked up, so the range is clipped. With 100 glyphs, a
      // range of 90 to 200 starting at index 5 ends at 99 and gives 14. numGlyphs must not be 0,
      // which CheckTrueType has ruled out.
      const uint64_t last = std::min<uint64_t>(end, uint64_t(numGlyphs) - 1);
      if (start > last) continue;
      const uint64_t ci = t.U16(rec + 4) + (last - start);
      best = best ? std::max(*best, ci) : ci;
    }
    return best;
  }
  return std::nullopt;  // stb does not read other formats
}

// Checks that the entries a class table counts are inside GPOS. A format other than 1 and 2
// passes, having no entries to measure.
bool ClassDefOk(const Bytes& t, uint64_t cd) {
  if (!t.Has(cd, 2)) return false;
  const uint16_t format = t.U16(cd);
  if (format == 1) return t.Has(cd, 6) && t.Has(cd + 6, 2 * uint64_t(t.U16(cd + 4)));
  if (format == 2) return t.Has(cd, 4) && t.Has(cd + 4, 6 * uint64_t(t.U16(cd + 2)));
  return true;
}

// Pair adjustments, the only GPOS lookups stb reads.
std::string CheckGpos(const Bytes& t, int numGlyphs) {
  if (!t.Has(0, 10)) return "GPOS is cut off";
  if (t.U16(0) != 1 || t.U16(2) != 0) return {};
  const uint64_t list = t.U16(8);
  if (!t.Has(list, 2) || !t.Has(list + 2, 2 * uint64_t(t.U16(list)))) return "GPOS's lookups are cut off";
  for (uint64_t i = 0; i < t.U16(list); ++i) {
    // Offsets nest: the list counts from the table, a lookup from the list, a subtable from its
    // lookup, and coverage, pair sets and classes from the subtable.
    const uint64_t lookup = list + t.U16(list + 2 + 2 * i);
    if (!t.Has(lookup, 6)) return "a GPOS lookup is cut off";
    const uint16_t subtables = t.U16(lookup + 4);
    if (t.U16(lookup) != 2) continue;
    if (!t.Has(lookup + 6, 2 * uint64_t(subtables))) return "a GPOS lookup is cut off";
    for (uint64_t k = 0; k < subtables; ++k) {
      const uint64_t st = lookup + t.U16(lookup + 6 + 2 * k);
      if (!t.Has(st, 4)) return "a GPOS subtable is cut off";
      std::string why;
      std::optional<uint64_t> maxCi = MaxCoverage(t, st + t.U16(st + 2), numGlyphs, why);
      if (!why.empty()) return why;
      if (!maxCi) continue;
      const uint16_t format = t.U16(st);
      if (format != 1 && format != 2) continue;
      if (!t.Has(st, 8)) return "a GPOS subtable is cut off";
      // Other value formats are passed over. With 4 and 0 a pair set entry takes 4 bytes and a
      // class pair 2, the sizes used below.
      if (t.U16(st + 4) != 4 || t.U16(st + 6) != 0) continue;
      if (format == 1) {
        // stb reads the pair set of a covered glyph before it compares with the pair set count.
        if (!t.Has(st + 10, 2 * (*maxCi + 1))) return "a GPOS pair list is cut off";
        // Index maxCi is itself reachable, hence <= here and the + 1 above: a maxCi of 14 needs 15
        // offsets, 30 bytes.
        for (uint64_t ci = 0; ci <= *maxCi; ++ci) {
          const uint64_t set = st + t.U16(st + 10 + 2 * ci);
          if (!t.Has(set, 2) || !t.Has(set + 2, 4 * uint64_t(t.U16(set)))) return "a GPOS pair set is cut off";
        }
      } else {
        if (!t.Has(st, 16)) return "a GPOS subtable is cut off";
        if (!ClassDefOk(t, st + t.U16(st + 8)) || !ClassDefOk(t, st + t.U16(st + 10))) return "a GPOS class table is cut off";
        // One value for each pairing of first and second class: 20 by 30 classes need 1200 bytes.
        // The leading 64-bit factor keeps the product from overflowing.
        if (!t.Has(st + 16, 2 * uint64_t(t.U16(st + 12)) * t.U16(st + 14))) return "GPOS class pairs are cut off";
      }
    }
  }
  return {};
}

}  // namespace

TrueTypeCheck CheckTrueType(std::span<const uint8_t> bytes) {
  TrueTypeCheck out;
  // Returns a copy of out with ok still false; numGlyphs is kept if maxp had already been read.
  auto refuse = [&](std::string why) {
    out.problem = std::move(why);
    return out;
  };
  const Bytes file(bytes.data(), bytes.size());
  if (!file.Has(0, 12)) return refuse("too short for a font (" + std::to_string(bytes.size()) + " bytes)");
  uint64_t start = 0;
  const uint32_t version = file.U32(0);
  if (version == TagOf("ttcf")) {
    if (!file.Has(0, 16) || (file.U32(4) != 0x00010000 && file.U32(4) != 0x00020000) || file.U32(8) < 1)
      return refuse("a damaged font collection");
    // Only the first font of a collection is checked. Its directory starts here, but table offsets
    // still count from the start of the file.
    start = file.U32(12);
  } else if (version == TagOf("OTTO")) {
    return refuse("PostScript (CFF) outlines are not supported");
  } else if (version != 0x00010000 && version != TagOf("true") && version != 0x31000000) {
    return refuse("not a TrueType font");
  }
  if (!file.Has(start, 12)) return refuse("its table directory is cut off");
  const uint16_t tables = file.U16(start + 4);
  if (tables == 0 || !file.Has(start + 12, 16 * uint64_t(tables))) return refuse("its table directory is cut off");

  std::map<uint32_t, Bytes> found;  // the first entry of a tag, as stb finds it
  for (uint64_t i = 0; i < tables; ++i) {
    const uint64_t e = start + 12 + 16 * i;
    const uint32_t tag = file.U32(e), sum = file.U32(e + 4), offset = file.U32(e + 8), length = file.U32(e + 12);
    // Has to come before Sub and Checksum, which read the range unchecked.
    if (!file.Has(offset, length)) return refuse("table " + Tag(tag) + " lies outside the file");
    const Bytes t = file.Sub(offset, length);
    if (Checksum(t, tag == TagOf("head")) != sum) return refuse("table " + Tag(tag) + " is damaged (checksum)");
    // emplace keeps the earlier entry when a tag repeats, though the later one has also had its
    // range and checksum tested.
    found.emplace(tag, t);
  }
  for (const char* need : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"}) {
    uint32_t tag = 0;
    for (int k = 0; k < 4; ++k) tag = tag << 8 | static_cast<uint8_t>(need[k]);
    if (!found.count(tag)) return refuse(std::string("it has no ") + need + " table");
  }
  // operator[] would insert an empty table for a missing tag; the loop above has shown that these
  // are present.
  const Bytes head = found[TagOf("head")], maxp = found[TagOf("maxp")], hhea = found[TagOf("hhea")];
  const Bytes hmtx = found[TagOf("hmtx")], loca = found[TagOf("loca")], glyf = found[TagOf("glyf")];
  if (!head.Has(0, 54) || head.U32(12) != 0x5F0F3CF5) return refuse("its head table is damaged");
  const uint16_t unitsPerEm = head.U16(18);
  if (unitsPerEm < 16 || unitsPerEm > 16384) return refuse("units per em " + std::to_string(unitsPerEm));
  const uint16_t locFormat = head.U16(50);
  if (locFormat > 1) return refuse("glyph location format " + std::to_string(locFormat));
  if (!maxp.Has(0, 6) || maxp.U16(4) == 0) return refuse("its maxp table is damaged");
  const int numGlyphs = maxp.U16(4);
  out.numGlyphs = numGlyphs;
  if (!hhea.Has(0, 36)) return refuse("its hhea table is cut off");
  const uint16_t longMetrics = hhea.U16(34);
  // Keeping this at or below the glyph count stops the subtraction below from going negative. With
  // 100 glyphs and 60 long metrics, hmtx needs 240 + 80 = 320 bytes.
  if (longMetrics == 0 || longMetrics > numGlyphs) return refuse("its hhea table counts " + std::to_string(longMetrics) + " metrics");
  if (!hmtx.Has(0, 4 * uint64_t(longMetrics) + 2 * uint64_t(numGlyphs - longMetrics)))
    return refuse("its hmtx table is cut off");

  const uint64_t entry = locFormat == 0 ? 2 : 4;
  // One entry more than there are glyphs, because the last one marks where the last glyph ends.
  if (!loca.Has(0, entry * (uint64_t(numGlyphs) + 1))) return refuse("its loca table is cut off");
  std::vector<std::vector<uint16_t>> parts(static_cast<size_t>(numGlyphs));
  uint64_t previous = 0;
  for (int g = 0; g <= numGlyphs; ++g) {
    // The short format stores half the offset, so 150 means byte 300.
    const uint64_t at = locFormat == 0 ? 2 * uint64_t(loca.U16(2 * uint64_t(g))) : loca.U32(4 * uint64_t(g));
    // Offsets may stay equal but not fall, so at - previous cannot wrap.
    if (at < previous || at > glyf.size()) return refuse("glyph " + std::to_string(g) + " lies outside glyf");
    // Entry g closes glyph g - 1. Equal offsets mean a glyph without an outline, whose part list
    // stays empty.
    if (g > 0 && at > previous) {
      std::string why = CheckGlyph(glyf.Sub(previous, at - previous), numGlyphs, parts[static_cast<size_t>(g - 1)]);
      if (!why.empty()) return refuse("glyph " + std::to_string(g - 1) + ": " + why);
    }
    previous = at;
  }
  // Runs after the loop because a part may have a higher number than the glyph that uses it.
  if (std::string why = CheckComposites(parts); !why.empty()) return refuse(why);
  if (std::string why = CheckCmap(found[TagOf("cmap")]); !why.empty()) return refuse(why);

  // stb reads GPOS when there is one and kern only without it.
  if (auto gpos = found.find(TagOf("GPOS")); gpos != found.end()) {
    if (std::string why = CheckGpos(gpos->second, numGlyphs); !why.empty()) {
      out.dropGpos = true;
      out.kerningProblem = why;
    }
  }
  // Also runs when GPOS was just dropped, since stb then falls back to kern. A kern table beside a
  // good GPOS is left unchecked.
  if (auto kern = found.find(TagOf("kern")); kern != found.end() && (out.dropGpos || !found.count(TagOf("GPOS")))) {
    if (std::string why = CheckKern(kern->second); !why.empty()) {
      out.dropKern = true;
      out.kerningProblem += (out.kerningProblem.empty() ? "" : "; ") + why;
    }
  }
  // Dropped kerning does not count as failure, so a caller has to look at the drop flags even when
  // ok is set.
  out.ok = true;
  return out;
}

}  // namespace eng::ui
