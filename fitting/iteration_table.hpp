#pragma once
// The iteration table that every OVO fit prints on standard output.
#include <string>

namespace fitting {

std::string iteration_table_rule();
std::string iteration_table_header();
// Row 0: the starting point's order value and index set size.
std::string iteration_table_start_row(double fxk, int m);
std::string iteration_table_row(int iter, int iter_sub, double fxtrial, double terminate, int m,
                                double lambda_sum);

}  // namespace fitting
