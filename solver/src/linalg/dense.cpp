/*
 * Forwards each kernel to the instance compiled for its size; cholesky_with_shift retries the
 * factorisation with a growing diagonal shift until it succeeds.
 */
#include "linalg/dense.hpp"

#include <algorithm>
#include <cmath>

namespace solver::detail {

bool cholesky(const double* a, double shift, int n, double min_pivot, double* l) {
  return dispatch_size(n, [&](auto size) {
    return cholesky_sized<decltype(size)::value>(a, shift, n, min_pivot, l);
  });
}

void lower_solve(const double* l, int n, double* b) {
  dispatch_size(n, [&](auto size) { lower_solve_sized<decltype(size)::value>(l, n, b); });
}

void lower_transpose_solve(const double* l, int n, double* b) {
  dispatch_size(n,
                [&](auto size) { lower_transpose_solve_sized<decltype(size)::value>(l, n, b); });
}

double cholesky_with_shift(const double* a, int n, double first_shift, double pivot_tolerance,
                           double* l) {
  double scale = 0.0;
  for (int j = 0; j < n; ++j) scale = std::max(scale, std::fabs(a[j * n + j]));
  if (!(scale > 0.0)) scale = 1.0;
  if (!std::isfinite(scale)) return -1.0;
  double shift = 0.0;
  // The ladder starts at no less than ten pivot tolerances. With scale 1, first_shift 1e-8 and
  // pivot_tolerance 1e-13 the tries are 0, 1e-8, 1e-7 and so on up to 1e6.
  double next = std::max(first_shift, pivot_tolerance * scale * 10.0);
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (cholesky(a, shift, n, pivot_tolerance * (scale + shift), l)) return shift;
    shift = next;
    next *= 10.0;
  }
  return -1.0;
}

}  // namespace solver::detail
