/*
 * Validates UTF-8, escapes what cannot be shown and lowers ASCII letters. SequenceLength alone
 * decides what is valid, and both the check and Escape advance by it, so they agree. Backslashes
 * in the input are not escaped, so escaped text cannot be turned back with certainty.
 */
#include "core/Utf8.h"

#include <cstdint>

namespace eng {

namespace {

// Length of the valid sequence starting at s[i], or 0 when s[i] does not start one.
size_t SequenceLength(std::string_view s, size_t i) {
  const auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = at(i);
  if (c < 0x80) return 1;
  size_t len;
  uint8_t lo = 0x80, hi = 0xBF;  // bounds of the second byte
  // C0 and C1 are left out because they could only start overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this must come before the bytes after
  // the first are read.
  if (i + len > s.size()) return 0;
  // Only the second byte has narrowed bounds; later ones need just the 10xxxxxx pattern.
  if (at(i + 1) < lo || at(i + 1) > hi) return 0;
  for (size_t k = 2; k < len; ++k)
    if ((at(i + k) & 0xC0) != 0x80) return 0;
  return len;
}

std::string Escape(std::string_view s, bool controls) {
  static constexpr const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    const size_t len = SequenceLength(s, i);
    // A bad byte is escaped alone, so reading picks up again at the very next byte. With controls
    // set, a newline becomes \x0A.
    if (len == 0 || (controls && (c < 0x20 || c == 0x7F))) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t len = SequenceLength(text, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string EscapeInvalidUtf8(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Escape(text, false);
}

std::string PrintableText(std::string_view text) { return Escape(text, true); }

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace eng
