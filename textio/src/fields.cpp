#include "textio/fields.hpp"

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

// printf with one precision argument and one double; exact decimal rounding
// of the binary value, to nearest (ties to even on the exact value).
std::string printf_real(const char* format, int precision, double value) {
  // One formatting pass into a buffer that holds every field the programs
  // use; only a longer text (a huge precision) is formatted a second time.
  char buffer[128];
  const int length = std::snprintf(buffer, sizeof buffer, format, precision, value);
  if (length <= 0) return {};
  if (static_cast<std::size_t>(length) < sizeof buffer) {
    return std::string(buffer, static_cast<std::size_t>(length));
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, precision, value);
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
  // '#' keeps the point when d is 0 ("12.").
  std::string text = printf_real("%#.*f", d, value);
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
  // "%#.*e" gives [-]d.ddde(+|-)xx with two or three exponent digits.
  const std::string text = printf_real("%#.*e", d, value);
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
