/*
 * Turns one row of mixed results into a LaTeX table line, with counts passing through 32-bit
 * truncation and objectives going straight to ES format.
 */
#include "latex_mixed_body.hpp"

#include "integer_field.hpp"
#include "textio/fields.hpp"

namespace tables {

namespace {

// At width 4, 12.7 gives "  12" and 12345 gives "****", so a bad count never shifts the columns.
std::string integer_cell(double value, int width) {
  return format_integer_field(truncate_to_int32(value), width);
}

std::string objective_cell(double value) { return textio::format_es(value, 9, 3); }

}  // namespace

// With all widths 4 the length is 16 + 3 * 9 + 6 * 3 + 3 = 64.
std::string latex_mixed_line(const MixedRow& row, const MixedIntegerWidths& widths) {
  return integer_cell(row[0], widths.groups_kept) +                           //
         " & " + objective_cell(row[1]) +                                     //
         " & " + integer_cell(row[2], widths.measles_iterations) +            //
         " & " + objective_cell(row[3]) +                                     //
         " & " + integer_cell(row[4], widths.mumps_iterations) +              //
         " & " + objective_cell(row[5]) +                                     //
         " & " + integer_cell(row[6], widths.rubella_iterations) + " \\\\";
}

}  // namespace tables
