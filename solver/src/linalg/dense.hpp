#pragma once
// Dense kernels for the solver's tiny matrices. Square matrices are n x n,
// row-major, full (both triangles held); a Cholesky factor is the lower
// triangle of such an array. Sums run over increasing indices.
#include <algorithm>
#include <cmath>

#include "linalg/fixed_size.hpp"

namespace solver::detail {

// L L^T = a + shift I. Fails (returns false) when a pivot is not above
// min_pivot, NaN included; l is then garbage.
template <int kFixed>
bool cholesky_sized(const double* a, double shift, int runtime_n, double min_pivot, double* l) {
  const int n = fixed_or<kFixed>(runtime_n);
  for (int j = 0; j < n; ++j) {
    double d = a[j * n + j] + shift;
    for (int k = 0; k < j; ++k) d -= l[j * n + k] * l[j * n + k];
    if (!(d > min_pivot)) return false;
    const double ljj = std::sqrt(d);
    l[j * n + j] = ljj;
    for (int i = j + 1; i < n; ++i) {
      double s = a[i * n + j];
      for (int k = 0; k < j; ++k) s -= l[i * n + k] * l[j * n + k];
      l[i * n + j] = s / ljj;
    }
    for (int k = j + 1; k < n; ++k) l[j * n + k] = 0.0;
  }
  return true;
}

// b = L^{-1} b, in place.
template <int kFixed>
void lower_solve_sized(const double* l, int runtime_n, double* b) {
  const int n = fixed_or<kFixed>(runtime_n);
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k) s -= l[i * n + k] * b[k];
    b[i] = s / l[i * n + i];
  }
}

// b = L^{-T} b, in place.
template <int kFixed>
void lower_transpose_solve_sized(const double* l, int runtime_n, double* b) {
  const int n = fixed_or<kFixed>(runtime_n);
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int k = i + 1; k < n; ++k) s -= l[k * n + i] * b[k];
    b[i] = s / l[i * n + i];
  }
}

// The same kernels for a size known only at run time.
bool cholesky(const double* a, double shift, int n, double min_pivot, double* l);
void lower_solve(const double* l, int n, double* b);
void lower_transpose_solve(const double* l, int n, double* b);

// Cholesky of a + shift I with the smallest shift of 0, first_shift,
// 10 first_shift, ... (at most 16 tries) whose pivots exceed
// pivot_tolerance times the largest diagonal entry. Returns the shift used,
// or a negative value when none worked.
double cholesky_with_shift(const double* a, int n, double first_shift, double pivot_tolerance,
                           double* l);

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
