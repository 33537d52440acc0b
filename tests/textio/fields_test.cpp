// Fixed-width fields: one table over every descriptor.
#include "textio/fields.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FieldCase {
  const char* descriptor;  // "I4", "F5.3", "ES12.6"
  double value;            // for I: an integer value
  const char* expected;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.descriptor << " of " << c.value; }

// Renders `value` with a descriptor written as in a Fortran format.
std::string render(const std::string& descriptor, double value) {
  const bool es = descriptor.rfind("ES", 0) == 0;
  const char* p = descriptor.c_str() + (es ? 2 : 1);
  char* end = nullptr;
  const int w = static_cast<int>(std::strtol(p, &end, 10));
  const int d = *end == '.' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : 0;
  if (es) return textio::format_es(value, w, d);
  if (descriptor[0] == 'F') return textio::format_f(value, w, d);
  return textio::format_i(static_cast<std::int64_t>(value), w);
}

const FieldCase kFieldCases[] = {
    // I: right-aligned, asterisks when too wide (a minus needs a column).
    {"I2", 1, " 1"},
    {"I2", 0, " 0"},
    {"I2", 10, "10"},
    {"I2", 100, "**"},
    {"I2", -1, "-1"},
    {"I2", -10, "**"},
    {"I1", -1, "*"},
    {"I4", -999, "-999"},
    {"I4", 10000, "****"},
    {"I4", -1000, "****"},
    {"I5", -12, "  -12"},
    {"I6", 123456, "123456"},
    {"I12", -2147483648.0, " -2147483648"},
    // F: rounding to d decimals, the leading zero only when there is room.
    {"F5.3", 0.76, "0.760"},
    {"F6.3", 0.76, " 0.760"},
    {"F5.3", 12.5, "*****"},
    {"F6.3", 12.5, "12.500"},
    {"F5.3", -1.0, "*****"},
    {"F5.3", -0.5, "-.500"},
    {"F6.3", -0.5, "-0.500"},
    {"F4.2", 0.05, "0.05"},
    {"F4.2", 9.994, "9.99"},
    {"F4.2", 9.996, "****"},
    {"F5.2", 9.996, "10.00"},
    {"F4.2", 0.125, "0.12"},  // exact tie: to even, as printf
    {"F4.2", 0.375, "0.38"},
    {"F6.1", -99.95, "-100.0"},  // 99.95 is a little above in binary
    {"F5.1", -99.95, "*****"},
    {"F10.3", 123456.789, "123456.789"},
    {"F9.3", 123456.789, "*********"},
    {"F5.3", 1e300, "*****"},
    {"F4.0", 12.0, " 12."},
    {"F2.0", 0.3, "0."},  // with d = 0 the zero is the only digit and stays
    {"F1.0", 0.3, "*"},
    {"F2.1", 0.0, ".0"},
    {"F3.1", 0.0, "0.0"},
    {"F3.2", 0.5, ".50"},
    {"F2.2", 0.5, "**"},
    {"F5.3", 5e-324, "0.000"},
    // F: negative zero and negative values that round to zero keep the sign.
    {"F3.1", -0.0, "-.0"},
    {"F4.1", -0.0, "-0.0"},
    {"F2.1", -0.0, "**"},
    {"F5.3", -0.0004, "-.000"},
    {"F5.3", -5e-324, "-.000"},
    // ES: one non-zero digit before the point, E and a two-digit exponent.
    {"ES12.6", 0.197, "1.970000E-01"},
    {"ES12.6", 0.0628, "6.280000E-02"},
    {"ES14.6", 0.197, "  1.970000E-01"},
    {"ES9.3", 0.0, "0.000E+00"},
    {"ES9.3", 1234.5678, "1.235E+03"},
    {"ES9.3", -0.5, "*********"},
    {"ES10.3", -0.5, "-5.000E-01"},
    {"ES7.1", 0.125, "1.2E-01"},  // exact tie: to even
    {"ES14.6", 9.9999996, "  1.000000E+01"},  // rounding carries into the exponent
    {"ES12.6", 9.9999996, "1.000000E+01"},
    {"ES12.6", 9.99999949, "9.999999E+00"},
    {"ES7.0", 5.0, " 5.E+00"},
    {"ES5.0", 5.0, "*****"},
    {"ES8.3", 1.0, "********"},
    // ES: negative zero.
    {"ES9.3", -0.0, "*********"},
    {"ES10.3", -0.0, "-0.000E+00"},
    {"ES12.6", -0.0, "************"},
    // ES: a three-digit exponent is written without the letter E.
    {"ES9.3", 1.234e-100, "1.234-100"},
    {"ES9.3", 1.234e100, "1.234+100"},
    {"ES10.3", -1.234e-100, "-1.234-100"},
    {"ES9.3", -1.234e-100, "*********"},
    {"ES12.6", 5e-324, "4.940656-324"},
    {"ES12.6", 2.2250738585072014e-308, "2.225074-308"},
    {"ES12.6", std::numeric_limits<double>::max(), "1.797693+308"},
    {"ES12.6", 9.9999999e99, "1.000000+100"},
    // NaN and the infinities, F and ES alike.
    {"ES12.6", kNaN, "         NaN"},
    {"ES12.6", -kNaN, "         NaN"},
    {"F3.1", kNaN, "NaN"},
    {"F2.1", kNaN, "**"},
    {"ES12.6", kInf, "    Infinity"},
    {"ES9.3", kInf, " Infinity"},
    {"F8.3", kInf, "Infinity"},
    {"F7.3", kInf, "    Inf"},
    {"F3.1", kInf, "Inf"},
    {"F2.1", kInf, "**"},
    {"ES12.6", -kInf, "   -Infinity"},
    {"ES9.3", -kInf, "-Infinity"},
    {"F8.3", -kInf, "    -Inf"},
    {"F4.2", -kInf, "-Inf"},
    {"F3.1", -kInf, "***"},
};

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, Renders) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(render(c.descriptor, c.value), c.expected) << c.descriptor << " of " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Table, FieldTest, ::testing::ValuesIn(kFieldCases));

TEST(TextFields, AwAndBlanks) {
  struct {
    const char* text;
    int w;
    const char* expected;
  } const cases[] = {
      {"ab", 5, "   ab"}, {"abcd", 4, "abcd"}, {"abcd", 2, "ab"}, {"", 3, "   "}, {"ab", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(textio::format_a(c.text, c.w), c.expected) << c.text << " in " << c.w;
  EXPECT_EQ(textio::blanks(3), "   ");
  EXPECT_EQ(textio::blanks(0), "");
  EXPECT_EQ(textio::blanks(-2), "");
}

}  // namespace
