#include "textio/free_format.hpp"

#include <charconv>
#include <cmath>
#include <string>

namespace textio {

std::string shortest_real(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  // Without a format argument to_chars gives the shortest text that reads
  // back to `value`, fixed or scientific, whichever is shorter.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

FreeLine& FreeLine::text(std::string_view item) {
  if (empty_) {
    line_ += ' ';  // the line is still empty
    empty_ = false;
  } else if (last_was_number_) {
    line_ += ' ';
  }
  line_ += item;
  last_was_number_ = false;
  return *this;
}

FreeLine& FreeLine::integer(std::int64_t item) {
  separate_number();
  line_ += std::to_string(item);
  return *this;
}

FreeLine& FreeLine::real(double item) {
  separate_number();
  line_ += shortest_real(item);
  return *this;
}

void FreeLine::separate_number() {
  if (empty_) {
    line_ += ' ';  // the line is still empty
    empty_ = false;
  } else if (line_.back() != ' ') {
    line_ += ' ';
  }
  last_was_number_ = true;
}

}  // namespace textio
