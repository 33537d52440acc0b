#include "integer_field.hpp"

#include <cmath>

#include "textio/fields.hpp"

namespace tables {

std::optional<std::int32_t> truncate_to_int32(double value) {
  // Compared as doubles before the conversion: converting a NaN or an
  // out-of-range value to an integer type is undefined.
  const double whole = std::trunc(value);
  if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(whole);
}

std::string format_integer_field(std::optional<std::int32_t> value, int width) {
  if (!value) {
    return std::string(static_cast<std::size_t>(width), '*');
  }
  return textio::format_i(*value, width);
}

}  // namespace tables
