#pragma once
// Free-format (list-directed) output lines.
//
// A line begins with one blank and holds its items in order. Numbers are
// separated from the item before them by one blank unless that item is a text
// ending in a blank (the leading blank serves for the first item). A text
// that follows a number is separated from it by one blank; a text that follows
// a text is appended directly ("a" then "b" gives " ab"). Integers are
// written in decimal; reals in the shortest form that reads back to the same
// double ("0.007959877228", "1e-05", "-0"), and the non-finite ones as "NaN",
// "Infinity" and "-Infinity". A line with no items is empty (not even the
// blank).
#include <cstdint>
#include <string>
#include <string_view>

namespace textio {

// The shortest decimal text that reads back to exactly `value`.
std::string shortest_real(double value);

class FreeLine {
 public:
  FreeLine& text(std::string_view item);
  FreeLine& integer(std::int64_t item);
  FreeLine& real(double item);
  // The finished line, without a line end.
  const std::string& str() const { return line_; }

 private:
  void separate_number();
  std::string line_;
  bool empty_ = true;
  bool last_was_number_ = false;
};

}  // namespace textio
