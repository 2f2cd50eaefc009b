#pragma once
// Strict conversion of one word to a number, for command-line flags and script words. The whole
// word must be the number: decimal, an optional leading '-', no spaces, no '+', no trailing bytes
// (a NUL included). Reals must be finite, and 0 or of normal magnitude: a value too small for the
// type to hold at full precision is refused like one too large, so no word silently becomes 0.
#include <string>
#include <string_view>

namespace eng {

// "" on success with `out` set; otherwise why the word is refused (quoting it), and `out` untouched.
// Defined for int, long, long long, unsigned, unsigned long, unsigned long long, float and double.
template <class T>
std::string ParseNumber(std::string_view text, T lo, T hi, T& out);

}  // namespace eng
