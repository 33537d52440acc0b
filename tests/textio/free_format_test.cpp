// Free-format output: shortest reals and the layout of a line.
#include "textio/free_format.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The exponent form appears where it is shorter: 1e-05 and 1e+20, but 123456789 in full. Zero
// keeps its sign, whereas NaN loses it.
TEST(ShortestReal, Table) {
  struct {
    double value;
    const char* expected;
  } const cases[] = {
      {0.007959877228, "0.007959877228"},
      {1e-05, "1e-05"},
      {0.1, "0.1"},
      {0.5, "0.5"},
      {123456789.0, "123456789"},
      {1e20, "1e+20"},
      {0.0, "0"},
      {-0.0, "-0"},
      {-2.5, "-2.5"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(textio::shortest_real(c.value), c.expected);
}

// Reads back bit for bit, and no form with fewer significant digits does.
TEST(ShortestReal, RoundTripsAndIsShortest) {
  // The list mixes ordinary fractions with the hard places: subnormals, both ends of the normal
  // range and the direct neighbours of 1.
  const double values[] = {
      1.0 / 3.0, M_PI, 0.197, 0.287, 0.021, 1e-8, 1e20, 9.9999996, 2.0 / 3.0 * 1e-300,
      DBL_MIN, std::nextafter(DBL_MIN, 0.0), DBL_TRUE_MIN, 3 * DBL_TRUE_MIN, 2.2250738585072009e-308,
      DBL_MAX, std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), -4.35e-310, 123456.789e-320,
  };
  for (const double value : values) {
    const std::string text = textio::shortest_real(value);
    const double back = std::strtod(text.c_str(), nullptr);
    // Compares the bytes, which is stricter than == because it would also tell -0 from 0.
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    // Significant digits of the text: the digits of its mantissa without
    // leading zeros.
    int digits = 0;
    bool leading = true;
    for (const char c : text) {
      // The digits of the exponent are not significant digits.
      if (c == 'e') break;
      if (c < '0' || c > '9') continue;
      // Zeros count only after the first non-zero digit, so 0.021 has two significant digits.
      if (c != '0') leading = false;
      if (!leading) ++digits;
    }
    // A single digit cannot be shortened, and digits - 2 would be a negative precision.
    if (digits > 1) {
      char shorter[64];
      // %e prints one digit before the point, so a precision of digits - 2 gives one significant
      // digit fewer. For 0.197 that is 2.0e-01, which reads back as a different value.
      std::snprintf(shorter, sizeof shorter, "%.*e", digits - 2, value);
      EXPECT_NE(std::strtod(shorter, nullptr), value) << text << " is not the shortest: " << shorter;
    }
  }
}

// A line opens with a blank and a blank separates its items, but none is added after text that
// already ends in one: "evaluations: " followed by 12 has a single blank between them.
TEST(FreeLine, Layout) {
  using textio::FreeLine;
  EXPECT_EQ(FreeLine().str(), "");
  EXPECT_EQ(FreeLine().text("abc").str(), " abc");
  EXPECT_EQ(FreeLine().integer(5).str(), " 5");
  EXPECT_EQ(FreeLine().real(0.5).str(), " 0.5");
  EXPECT_EQ(FreeLine().integer(1).integer(-2).real(3.5).str(), " 1 -2 3.5");
  EXPECT_EQ(FreeLine().text("OVO function evaluations: ").integer(12).str(), " OVO function evaluations: 12");
  EXPECT_EQ(FreeLine().text("x").real(1.5).str(), " x 1.5");
  EXPECT_EQ(FreeLine().real(0.5).text("x").str(), " 0.5 x");
  EXPECT_EQ(FreeLine().text("The sort control parameter, K, ").text("is not 2, 1, -1, or -2.").str(),
            " The sort control parameter, K, is not 2, 1, -1, or -2.");
  // Negative zero keeps its sign, and integers cover the full 64-bit range.
  EXPECT_EQ(FreeLine().real(-0.0).real(kInf).integer(INT64_MIN).str(), " -0 Infinity -9223372036854775808");
}

}  // namespace
