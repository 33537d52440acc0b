/*
 * Builds the lines of the fit table as strings and leaves the printing to the caller. Rule and
 * header are fixed text, while the two row functions place numbers by field widths that must be
 * changed together to keep the columns aligned.
 */
#include "iteration_table.hpp"

#include "textio/fields.hpp"
#include "textio/free_format.hpp"

namespace fitting {

using textio::blanks;
using textio::format_a;
using textio::format_es;
using textio::format_f;
using textio::format_i;

std::string iteration_table_rule() {
  return textio::FreeLine().text(std::string(77, '-')).str();
}

// (2X,A11,2X,A12,2X,A15,2X,A16,2X,A6,2X,A6)
std::string iteration_table_header() {
  return blanks(2) + format_a("Iterations", 11) + blanks(2) + format_a("Inter. Iter.", 12) +
         blanks(2) + format_a("Objective func.", 15) + blanks(2) +
         format_a("Optimality cond.", 16) + blanks(2) + format_a("Idelta", 6) + blanks(2) +
         format_a("Sum LM", 6);
}

// (7X,I1,13X,A1,6X,ES14.6,12X,A1,11X,I2,6X,A1)
std::string iteration_table_start_row(double fxk, int m) {
  // The widths end each number in the same column as in later rows: the iteration at 8, the order
  // value at 42, the index set size at 68.
  return blanks(7) + format_i(0, 1) + blanks(13) + format_a("-", 1) + blanks(6) +
         format_es(fxk, 14, 6) + blanks(12) + format_a("-", 1) + blanks(11) + format_i(m, 2) +
         blanks(6) + format_a("-", 1);
}

// (2X,I6,10X,I4,6X,ES14.6,4X,ES14.6,6X,I2,5X,F3.1)
std::string iteration_table_row(int iter, int iter_sub, double fxtrial, double terminate, int m,
                                double lambda_sum) {
  // Here 2 + 6 ends at column 8, and 10 + 4 more at column 22, under the start row's first dash.
  return blanks(2) + format_i(iter, 6) + blanks(10) + format_i(iter_sub, 4) + blanks(6) +
         format_es(fxtrial, 14, 6) + blanks(4) + format_es(terminate, 14, 6) + blanks(6) +
         format_i(m, 2) + blanks(5) + format_f(lambda_sum, 3, 1);
}

}  // namespace fitting
