#pragma once
// Dense kernels for the solver's tiny matrices. Square matrices are n x n,
// row-major, full (both triangles held); a Cholesky factor is the lower
// triangle of such an array. Sums run over increasing indices.
#include <algorithm>
#include <cmath>

namespace solver::detail {

// L L^T = a + shift I. Fails (returns false) when a pivot is not above
// min_pivot, NaN included; l is then garbage.
bool cholesky(const double* a, double shift, int n, double min_pivot, double* l);

// Cholesky of a + shift I with the smallest shift of 0, first_shift,
// 10 first_shift, ... (at most 16 tries) whose pivots exceed
// pivot_tolerance times the largest diagonal entry. Returns the shift used,
// or a negative value when none worked.
double cholesky_with_shift(const double* a, int n, double first_shift, double pivot_tolerance,
                           double* l);

// y = L^{-1} b and x = L^{-T} y, in place.
void lower_solve(const double* l, int n, double* b);
void lower_transpose_solve(const double* l, int n, double* b);

// Householder least squares on a column-major rows x k matrix a (k <= rows),
// destroyed: minimises ||a z - b||_2, b destroyed too. Returns false when a
// column is (numerically) dependent on the earlier ones: a diagonal entry of
// R at most rank_tolerance times the norm of its original column.
bool householder_least_squares(double* a, int rows, int k, double* b, double rank_tolerance,
                               double* z);

// Inline: called on rows of a few entries in the innermost loops, where a
// call costs as much as the sum.
inline double dot(const double* a, const double* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

inline double sup_norm(const double* a, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s = std::max(s, std::fabs(a[i]));
  return s;
}

}  // namespace solver::detail
