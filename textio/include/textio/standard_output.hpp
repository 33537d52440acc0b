#pragma once
// Lines on standard output (progress lines, tables, messages).
#include <string_view>

namespace textio {

// Writes `line` and a line end to standard output.
void print_line(std::string_view line);

}  // namespace textio
