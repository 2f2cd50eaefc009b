/*
 * Checks ParseNumber for double, float, uint64_t and int targets. The call takes a text, a lower
 * and an upper bound and the variable to fill; it returns "" when the text is accepted and
 * otherwise the message for the user. The tables pair texts with the exact message, so a change of
 * wording breaks them as much as a change of rules.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/ParseNumber.h"

using namespace eng;

namespace {

using namespace std::string_literals;

// The texts with \0 need the s suffix: a plain literal would end at the null, and "1\0junk" would
// arrive as an acceptable "1". The values 1e-310 and 4.9e-324 do exist as double subnormals, but
// are refused like -1e-400, which would round to zero. "-0" passes because -0.0 compares equal to
// 0.0.
TEST(ParseNumber, RealsMustBeTheWholeWordFiniteAndHoldable) {
  struct Case {
    std::string text;
    std::string error;  // "" when accepted
    double value;
  };
  const double big = std::numeric_limits<double>::max();
  for (const Case& c : {
           Case{"0.25", "", 0.25},
           Case{"-0", "", 0.0},
           Case{"1e3", "", 1000},
           Case{".5", "", 0.5},
           Case{"", "expected a number, got an empty word", 0},
           Case{"soon", "'soon' is not a number", 0},
           Case{" 1", "' 1' is not a number", 0},
           Case{"+1", "'+1' is not a number", 0},
           Case{"1junk", "'1junk' is not a number", 0},
           Case{"0x1p200", "'0x1p200' is not a number", 0},
           Case{"nan", "'nan' is not a number", 0},
           Case{"-inf", "'-inf' is not a number", 0},
           Case{"\0"s, "'\\x00' is not a number", 0},
           Case{"1\0junk"s, "'1\\x00junk' is not a number", 0},
           Case{"1e309", "'1e309' is out of range (-1.79769e+308 to 1.79769e+308)", 0},
           Case{"1e-310", "'1e-310' is too close to 0 to hold", 0},
           Case{"4.9e-324", "'4.9e-324' is too close to 0 to hold", 0},
           Case{"-1e-400", "'-1e-400' is too close to 0 to hold", 0},
       }) {
    // No accepted case yields -7, so finding it afterwards proves that a refused text leaves the
    // variable alone.
    double v = -7;
    EXPECT_EQ(ParseNumber(c.text, -big, big, v), c.error) << c.text;
    EXPECT_EQ(v, c.error.empty() ? c.value : -7) << c.text;
  }
}

TEST(ParseNumber, FloatsAreCheckedAgainstTheFloatRangeNotTheDoubleOne) {
  const float big = std::numeric_limits<float>::max();
  float v = 0;
  EXPECT_EQ(ParseNumber("0.1", -big, big, v), "");
  EXPECT_EQ(v, 0.1f);
  // 1e39 and 1e-50 would both fit a double, so these two fail only if the limits come from the
  // float type.
  EXPECT_EQ(ParseNumber("1e39", -big, big, v), "'1e39' is out of range (-3.40282e+38 to 3.40282e+38)");
  EXPECT_EQ(ParseNumber("1e-50", -big, big, v), "'1e-50' is too close to 0 to hold");
  EXPECT_EQ(ParseNumber("1e-40", -big, big, v), "'1e-40' is too close to 0 to hold");  // a float subnormal
}

// The largest uint64_t is accepted and the number one above it is refused, so overflow must not
// wrap round to 0. "-1" counts as a whole number outside the bounds, not as a malformed one. "1e3"
// is refused here although it is a valid real.
TEST(ParseNumber, WholeNumbersAreDecimalAndWithinTheirBounds) {
  struct Case {
    std::string text;
    std::string error;
  };
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  for (const Case& c : {
           Case{"18446744073709551615", ""},
           Case{"010", ""},  // decimal 10, never octal
           Case{"18446744073709551616", "'18446744073709551616' is out of range (0 to 18446744073709551615)"},
           Case{"-1", "'-1' is out of range (0 to 18446744073709551615)"},
           Case{"", "expected a number, got an empty word"},
           Case{"0x10", "'0x10' is not a whole number"},
           Case{"1e3", "'1e3' is not a whole number"},
           Case{"1.5", "'1.5' is not a whole number"},
           Case{"5\0"s, "'5\\x00' is not a whole number"},
       }) {
    uint64_t v = 0;
    EXPECT_EQ(ParseNumber(c.text, uint64_t{0}, max, v), c.error) << c.text;
  }
  uint64_t v = 0;
  // The table compares messages only. This checks the value too: read as octal, "010" would give
  // 8.
  ASSERT_EQ(ParseNumber("010", uint64_t{0}, max, v), "");
  EXPECT_EQ(v, 10u);
  int i = 0;
  // The bounds may be narrower than the type: -5 fits an int but lies below -3.
  EXPECT_EQ(ParseNumber("-5", -3, 3, i), "'-5' is out of range (-3 to 3)");
  // One above the largest int, so the range must be judged before the number is narrowed to int.
  EXPECT_EQ(ParseNumber("2147483648", 0, std::numeric_limits<int>::max(), i),
            "'2147483648' is out of range (0 to 2147483647)");
}

}  // namespace
