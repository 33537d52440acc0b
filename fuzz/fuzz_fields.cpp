// Fuzzes the fixed-width field formatter with every double (NaN, infinities,
// subnormals, negative zero) and the descriptors that the programs use, plus
// random widths. Checks: the field has exactly w characters; it is blanks
// followed by one item; the item is asterisks exactly when the value does not
// fit; a finite value that fits reads back (with the 'E' put back into a
// three-digit exponent) to the value rounded to the field's precision (as
// printf rounds it), with the sign written when the sign bit is set and the
// form of the descriptor; non-finite values give the texts of fields.hpp.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "textio/fields.hpp"

namespace {

struct Descriptor {
  char kind;  // 'I', 'F' or 'E' (ES)
  int w;
  int d;
};

// The descriptors of the programs' formats.
constexpr Descriptor kUsed[] = {
    {'I', 2, 0}, {'I', 4, 0}, {'I', 5, 0},  {'I', 6, 0},  {'F', 3, 1},
    {'F', 4, 2}, {'F', 5, 3}, {'E', 9, 3}, {'E', 12, 6}, {'E', 14, 6},
};
constexpr std::size_t kUsedCount = sizeof kUsed / sizeof kUsed[0];

std::string describe(const Descriptor& f, double value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%s%d.%d of %.17g (%a)", f.kind == 'E' ? "ES" : f.kind == 'F' ? "F" : "I", f.w,
                f.d, value, value);
  return buffer;
}

[[noreturn]] void finding(const char* what, const Descriptor& f, double value, const std::string& field) {
  std::fprintf(stderr, "finding: %s: %s gives '%s'\n", what, describe(f, value).c_str(), field.c_str());
  std::abort();
}

std::string printf_real(const char* format, int precision, double value) {
  const int length = std::snprintf(nullptr, 0, format, precision, value);
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, precision, value);
  return text;
}

bool digits(const std::string& s, std::size_t from, std::size_t count) {
  if (from + count > s.size()) return false;
  for (std::size_t i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// The item of a field that fits: its blanks are all in front.
std::string item_of(const std::string& field) {
  const std::size_t start = field.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return field.substr(start);
}

std::string non_finite_text(double value, int w) {
  if (std::isnan(value)) return w >= 3 ? "NaN" : "";
  if (value > 0) return w >= 8 ? "Infinity" : w >= 3 ? "Inf" : "";
  return w >= 9 ? "-Infinity" : w >= 4 ? "-Inf" : "";
}

void check_integer(const Descriptor& f, std::int64_t value) {
  const std::string field = textio::format_i(value, f.w);
  const std::string text = std::to_string(value);
  const double shown = static_cast<double>(value);
  if (field.size() != static_cast<std::size_t>(f.w)) finding("wrong width", f, shown, field);
  const bool fits = text.size() <= static_cast<std::size_t>(f.w);
  if (fits ? item_of(field) != text : field != std::string(f.w, '*')) finding("wrong integer field", f, shown, field);
}

void check_real(const Descriptor& f, double value) {
  const std::string field = f.kind == 'F' ? textio::format_f(value, f.w, f.d) : textio::format_es(value, f.w, f.d);
  if (field.size() != static_cast<std::size_t>(f.w)) finding("wrong width", f, value, field);
  const std::string stars(static_cast<std::size_t>(f.w), '*');
  const std::string item = item_of(field);
  if (item.find(' ') != std::string::npos) finding("blank inside the item", f, value, field);

  if (!std::isfinite(value)) {
    const std::string expected = non_finite_text(value, f.w);
    if (expected.empty() ? field != stars : item != expected) finding("wrong non-finite field", f, value, field);
    return;
  }

  // The shortest text of the rounded value in the descriptor's form, as the
  // oracle for "fits" and for the value read back.
  std::string reference;  // printf's form, readable by strtod
  std::string expected;   // the field's item
  if (f.kind == 'F') {
    reference = printf_real("%#.*f", f.d, value);
    expected = reference;
    const std::size_t zero = expected[0] == '-' ? 1 : 0;
    if (expected.size() > static_cast<std::size_t>(f.w) && f.d > 0 && expected.compare(zero, 2, "0.") == 0) {
      expected.erase(zero, 1);
    }
  } else {
    reference = printf_real("%#.*e", f.d, value);
    const std::size_t e = reference.find('e');
    const std::string exponent = reference.substr(e + 1);
    expected = reference.substr(0, e) + (exponent.size() == 3 ? "E" : "") + exponent;
  }
  const bool fits = expected.size() <= static_cast<std::size_t>(f.w);
  if (!fits) {
    if (field != stars) finding("a value that does not fit is not asterisks", f, value, field);
    return;
  }
  if (field == stars) finding("a value that fits is asterisks", f, value, field);

  // The form: sign, digits, point, d decimals (and the exponent for ES).
  const bool negative = item[0] == '-';
  if (negative != std::signbit(value)) finding("sign not written as the sign bit says", f, value, field);
  const std::size_t start = negative ? 1 : 0;
  const std::size_t point = item.find('.');
  if (point == std::string::npos || !digits(item, start, point - start) || !digits(item, point + 1, f.d)) {
    finding("not the form of the descriptor", f, value, field);
  }
  std::string readable = item;
  if (f.kind == 'E') {
    if (point != start + 1) finding("not one digit before the point", f, value, field);
    if (value != 0 && item[start] == '0') finding("zero digit before the point", f, value, field);
    const std::string exponent = item.substr(point + 1 + static_cast<std::size_t>(f.d));
    const bool two = exponent.size() == 4 && exponent[0] == 'E' && (exponent[1] == '+' || exponent[1] == '-') &&
                     digits(exponent, 2, 2);
    const bool three = exponent.size() == 4 && (exponent[0] == '+' || exponent[0] == '-') && digits(exponent, 1, 3);
    if (!two && !three) finding("wrong exponent", f, value, field);
    if (three) readable.insert(point + 1 + static_cast<std::size_t>(f.d), "E");
  } else if (item.size() != point + 1 + static_cast<std::size_t>(f.d)) {
    finding("text after the decimals", f, value, field);
  }
  const double back = std::strtod(readable.c_str(), nullptr);
  const double rounded = std::strtod(reference.c_str(), nullptr);
  if (back != rounded || std::signbit(back) != std::signbit(rounded)) {
    finding("does not read back to the rounded value", f, value, field);
  }
}

}  // namespace

// Input: 8 bytes of the double (or integer), then a selector byte and, for a
// random descriptor, a width byte and a decimals byte. A selector with its
// top bit set builds a decimal-looking value m / 10^k instead, which lands on
// rounding boundaries far more often than random bits.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t bytes[11] = {};
  std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
  std::uint64_t bits = 0;
  std::memcpy(&bits, bytes, sizeof bits);
  const std::uint8_t selector = bytes[8];

  Descriptor f{};
  const unsigned choice = selector & 0x1f;
  if (choice < kUsedCount) {
    f = kUsed[choice];
  } else {
    f.kind = "IFE"[choice % 3];
    f.w = 1 + bytes[9] % 40;
    f.d = bytes[10] % (f.w + 1);
  }

  double value = 0;
  if (selector & 0x80) {
    const auto mantissa = static_cast<std::int64_t>(bits % 2000000001u) - 1000000000;
    const int scale = static_cast<int>((bits >> 40) % 12);
    value = static_cast<double>(mantissa) / std::pow(10.0, scale);
    if (selector & 0x40) value = -value;  // gives -0 too
  } else {
    std::memcpy(&value, &bits, sizeof value);
  }

  if (f.kind == 'I') {
    check_integer(f, (selector & 0x80) ? static_cast<std::int64_t>(value) : static_cast<std::int64_t>(bits));
  } else {
    check_real(f, value);
  }
  return 0;
}
