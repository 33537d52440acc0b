#include "textio/fields.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

namespace textio {
namespace {

std::string asterisks(int w) { return std::string(static_cast<std::size_t>(w > 0 ? w : 0), '*'); }

// `text` right-aligned in w columns, or w asterisks when it is longer.
std::string right_aligned(const std::string& text, int w) {
  if (w <= 0) return {};
  const auto width = static_cast<std::size_t>(w);
  if (text.size() > width) return asterisks(w);
  return std::string(width - text.size(), ' ') + text;
}

// NaN and the infinities, as fields.hpp documents (same for F and ES).
std::string non_finite(double value, int w) {
  if (std::isnan(value)) return right_aligned("NaN", w);
  if (value > 0) return right_aligned(w >= 8 ? "Infinity" : "Inf", w);
  return right_aligned(w >= 9 ? "-Infinity" : "-Inf", w);
}

// The value with `precision` decimals in fixed or scientific form, rounded
// exactly as printf rounds ("%.*f", "%.*e": to nearest on the exact binary
// value), and with the point kept when precision is 0, as "%#" keeps it.
std::string decimal_text(double value, int precision, std::chars_format form) {
  char buffer[400];  // a fixed double has at most 309 digits before the point
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, form, precision);
  std::string text;
  if (result.ec == std::errc()) {
    text.assign(buffer, result.ptr);
  } else {
    // Only a huge precision gets here.
    const char* format = form == std::chars_format::fixed ? "%.*f" : "%.*e";
    const int length = std::snprintf(nullptr, 0, format, precision, value);
    text.assign(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, precision, value);
  }
  if (precision == 0) {
    const std::size_t e = text.find('e');
    text.insert(e == std::string::npos ? text.size() : e, 1, '.');
  }
  return text;
}

}  // namespace

std::string format_i(std::int64_t value, int w) { return right_aligned(std::to_string(value), w); }

std::string format_f(double value, int w, int d) {
  if (w <= 0) return {};
  if (d < 0) d = 0;
  if (!std::isfinite(value)) return non_finite(value, w);
  // The shortest possible form is "." and d digits ("0." when d is 0).
  if (d + 1 > w) return asterisks(w);
  // The point stays when d is 0 ("12.").
  std::string text = decimal_text(value, d, std::chars_format::fixed);
  const auto width = static_cast<std::size_t>(w);
  if (text.size() > width && d > 0) {
    // The zero before the point is optional and goes only for lack of room;
    // with d = 0 it is the only digit and stays.
    const std::size_t zero = text[0] == '-' ? 1 : 0;
    if (text.compare(zero, 2, "0.") == 0) text.erase(zero, 1);
  }
  return right_aligned(text, w);
}

std::string format_es(double value, int w, int d) {
  if (w <= 0) return {};
  if (d < 0) d = 0;
  if (!std::isfinite(value)) return non_finite(value, w);
  // The shortest possible form is "1." and d digits and "E+00".
  if (d + 6 > w) return asterisks(w);
  // [-]d.ddde(+|-)xx with two or three exponent digits.
  const std::string text = decimal_text(value, d, std::chars_format::scientific);
  const std::size_t e = text.find('e');
  if (e == std::string::npos || e + 2 >= text.size()) return asterisks(w);
  const std::string mantissa = text.substr(0, e);
  const std::string exponent = text.substr(e + 1);  // sign and digits
  if (exponent.size() == 3) return right_aligned(mantissa + "E" + exponent, w);
  if (exponent.size() == 4) return right_aligned(mantissa + exponent, w);
  return asterisks(w);  // not reached for doubles (|exponent| <= 324)
}

std::string format_a(std::string_view text, int w) {
  if (w <= 0) return {};
  const auto width = static_cast<std::size_t>(w);
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' '); }

}  // namespace textio
