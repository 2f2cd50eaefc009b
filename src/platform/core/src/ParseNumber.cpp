/*
 * Converts a whole word of text to a number within the caller's bounds, returning an empty string
 * on success and a readable message on failure. std::from_chars does the conversion, and the
 * checks around it sort failures into out of range, too close to 0 and not a number. `out` is
 * written on success alone, so a caller's default survives an error.
 */
#include "core/ParseNumber.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "core/Utf8.h"

namespace eng {

namespace {

template <class T>
std::string Bound(T v) {
  if constexpr (std::is_integral_v<T>) {
    return std::to_string(v);
  } else {
    char buf[40];
    // Whole values below 1e15 print in full, so a bound of 1000000 does not show as 1e+06.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
      std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    else
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
  }
}

// Whether a real the type cannot hold failed by being tiny rather than huge.
bool IsSmall(std::string_view text) {
  size_t e = text.find_first_of("eE");
  // from_chars gives the same error for overflow and underflow, so the sign of the exponent
  // decides: 1e-400 is small, 1e400 is not.
  if (e != std::string_view::npos) return e + 1 < text.size() && text[e + 1] == '-';
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return text.substr(0, 2) == "0." || text.substr(0, 1) == ".";
}

}  // namespace

template <class T>
std::string ParseNumber(std::string_view text, T lo, T hi, T& out) {
  if (text.empty()) return "expected a number, got an empty word";
  const auto quoted = [&] { return "'" + PrintableText(text) + "'"; };
  const auto outOfRange = [&] { return quoted() + " is out of range (" + Bound(lo) + " to " + Bound(hi) + ")"; };
  const auto tooSmall = [&] { return quoted() + " is too close to 0 to hold"; };
  T v{};
  const char* end = text.data() + text.size();
  std::from_chars_result r;
  if constexpr (std::is_integral_v<T>)
    r = std::from_chars(text.data(), end, v, 10);
  else
    r = std::from_chars(text.data(), end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return IsSmall(text) ? tooSmall() : outOfRange();
  if constexpr (std::is_unsigned_v<T>) {
    // from_chars takes no minus sign for unsigned types; this reports -5 as out of range instead
    // of as not a whole number.
    if (text[0] == '-' && text.size() > 1 &&
        text.find_first_not_of("0123456789", 1) == std::string_view::npos)
      return outOfRange();
  }
  const char* kind = std::is_integral_v<T> ? " is not a whole number" : " is not a number";
  // Stopping before the end means trailing characters, as in 12abc.
  if (r.ec != std::errc() || r.ptr != end) return quoted() + kind;
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars accepts the words inf and nan, which are refused here.
    if (!std::isfinite(v)) return quoted() + kind;
    // Subnormal values have lost precision, so a float of 1e-40 counts as too small even if it was
    // converted.
    if (std::fpclassify(v) == FP_SUBNORMAL) return tooSmall();
  }
  if (v < lo || v > hi) return outOfRange();
  out = v;
  return "";
}

// The template body is visible only in this source file, so a further type needs its own line here
// to link.
template std::string ParseNumber<int>(std::string_view, int, int, int&);
template std::string ParseNumber<long>(std::string_view, long, long, long&);
template std::string ParseNumber<long long>(std::string_view, long long, long long, long long&);
template std::string ParseNumber<unsigned>(std::string_view, unsigned, unsigned, unsigned&);
template std::string ParseNumber<unsigned long>(std::string_view, unsigned long, unsigned long, unsigned long&);
template std::string ParseNumber<unsigned long long>(std::string_view, unsigned long long, unsigned long long,
                                                     unsigned long long&);
template std::string ParseNumber<float>(std::string_view, float, float, float&);
template std::string ParseNumber<double>(std::string_view, double, double, double&);

}  // namespace eng
