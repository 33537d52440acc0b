/*
 * Small dense kernels that work in the caller's memory and allocate nothing. A factor from
 * cholesky or cholesky_with_shift goes to lower_solve and then to lower_transpose_solve, which
 * together solve with the factored matrix in place. These matrices are row-major, while the
 * Householder least-squares routine takes a column-major one and overwrites it along with b. A
 * failed factorisation is reported by the return value, and callers must test it before using the
 * results.
 */
#include "dense.hpp"

#include <algorithm>
#include <cmath>

namespace solver::detail {

namespace {

// The kernels below take their size as a template argument when it is the
// age model's 4 (the loops then unroll), at run time otherwise; kFixedN > 0
// replaces runtime_n. The arithmetic and its order do not depend on which.
template <int kFixedN>
constexpr int size_of(int runtime_n) {
  return kFixedN > 0 ? kFixedN : runtime_n;
}

// Builds l column by column and reads only the lower triangle of a. For rows (4, 2) and (2, 5) the
// first column is (2, 1), the next pivot is 5 - 1 = 4 and the last entry is 2. On failure l is
// left partly written.
template <int kFixedN>
bool cholesky_sized(const double* a, double shift, int runtime_n, double min_pivot, double* l) {
  const int n = size_of<kFixedN>(runtime_n);
  for (int j = 0; j < n; ++j) {
    double d = a[j * n + j] + shift;
    for (int k = 0; k < j; ++k) d -= l[j * n + k] * l[j * n + k];
    // Written as a negation so that a NaN pivot fails as well, before the square root.
    if (!(d > min_pivot)) return false;
    const double ljj = std::sqrt(d);
    l[j * n + j] = ljj;
    for (int i = j + 1; i < n; ++i) {
      double s = a[i * n + j];
      for (int k = 0; k < j; ++k) s -= l[i * n + k] * l[j * n + k];
      l[i * n + j] = s / ljj;
    }
    // Clears what an earlier use of the buffer left above the diagonal.
    for (int k = j + 1; k < n; ++k) l[j * n + k] = 0.0;
  }
  return true;
}

template <int kFixedN>
void lower_solve_sized(const double* l, int runtime_n, double* b) {
  const int n = size_of<kFixedN>(runtime_n);
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    // Entries of b before i already hold the solution, so the rows must run upwards.
    for (int k = 0; k < i; ++k) s -= l[i * n + k] * b[k];
    b[i] = s / l[i * n + i];
  }
}

template <int kFixedN>
void lower_transpose_solve_sized(const double* l, int runtime_n, double* b) {
  const int n = size_of<kFixedN>(runtime_n);
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    // Row i of the transpose is column i of l, hence the swapped index; the entries after i are
    // solved already.
    for (int k = i + 1; k < n; ++k) s -= l[k * n + i] * b[k];
    b[i] = s / l[i * n + i];
  }
}

}  // namespace

bool cholesky(const double* a, double shift, int n, double min_pivot, double* l) {
  if (n == 4) return cholesky_sized<4>(a, shift, n, min_pivot, l);
  return cholesky_sized<0>(a, shift, n, min_pivot, l);
}

// Returns the shift that worked, 0 when a needed none, or -1 on failure; BoxNewton uses a positive
// value to let its line search extend the step.
double cholesky_with_shift(const double* a, int n, double first_shift, double pivot_tolerance,
                           double* l) {
  double scale = 0.0;
  for (int j = 0; j < n; ++j) scale = std::max(scale, std::fabs(a[j * n + j]));
  // An all-zero diagonal gives no scale, so 1 stands in and the shifts can still grow.
  if (!(scale > 0.0)) scale = 1.0;
  if (!std::isfinite(scale)) return -1.0;
  double shift = 0.0;
  // With a largest diagonal of 2, a tolerance of 1e-14 and no first shift, the attempts use 0,
  // 2e-13, 2e-12 and so on, up to 20 on the sixteenth.
  double next = std::max(first_shift, pivot_tolerance * scale * 10.0);
  for (int attempt = 0; attempt < 16; ++attempt) {
    // The pivot threshold grows with the shift, so it stays relative to the shifted diagonal.
    if (cholesky(a, shift, n, pivot_tolerance * (scale + shift), l)) return shift;
    shift = next;
    next *= 10.0;
  }
  return -1.0;
}

void lower_solve(const double* l, int n, double* b) {
  if (n == 4) return lower_solve_sized<4>(l, n, b);
  lower_solve_sized<0>(l, n, b);
}

void lower_transpose_solve(const double* l, int n, double* b) {
  if (n == 4) return lower_transpose_solve_sized<4>(l, n, b);
  lower_transpose_solve_sized<0>(l, n, b);
}

namespace {

// Reduces a to triangular form by reflections, applies them to b as well, then solves for z. If k
// exceeds rows, the column with index rows has nothing left to reflect and the call returns false;
// z is not written on failure.
template <int kFixedRows>
bool householder_least_squares_sized(double* a, int runtime_rows, int k, double* b,
                                     double rank_tolerance, double* z) {
  const int rows = size_of<kFixedRows>(runtime_rows);
  for (int j = 0; j < k; ++j) {
    double* col = a + static_cast<long>(j) * rows;
    double original = 0.0;
    for (int i = 0; i < rows; ++i) original = std::max(original, std::fabs(col[i]));
    // Norm of the part of column j below the diagonal, scaled against overflow.
    double scale = 0.0;
    for (int i = j; i < rows; ++i) scale = std::max(scale, std::fabs(col[i]));
    // A column whose remaining part is tiny next to the whole column depends on the earlier ones
    // within the tolerance; the second test catches a zero column.
    if (!(scale > rank_tolerance * original) || !(original > 0.0)) return false;
    double sum = 0.0;
    for (int i = j; i < rows; ++i) sum += (col[i] / scale) * (col[i] / scale);
    double alpha = scale * std::sqrt(sum);
    // alpha takes the sign opposite to col[j], so the subtraction below adds magnitudes and loses
    // no digits.
    if (col[j] > 0.0) alpha = -alpha;
    if (!(std::fabs(alpha) > rank_tolerance * original)) return false;
    // v = col(j:) - alpha e_j, stored in place; H = I - v v^T / (v_j * -alpha)...
    col[j] -= alpha;
    // For the column (3, 4), alpha is -5, v is (8, 4) and this value is 5 * 8 = 40, half of 64 +
    // 16.
    const double vnorm2 = -alpha * col[j];  // v^T v / 2 for this choice of v
    for (int c = j + 1; c < k; ++c) {
      double* other = a + static_cast<long>(c) * rows;
      double s = 0.0;
      for (int i = j; i < rows; ++i) s += col[i] * other[i];
      const double t = s / vnorm2;
      for (int i = j; i < rows; ++i) other[i] -= t * col[i];
    }
    {
      double s = 0.0;
      for (int i = j; i < rows; ++i) s += col[i] * b[i];
      const double t = s / vnorm2;
      for (int i = j; i < rows; ++i) b[i] -= t * col[i];
    }
    // Stored only now because the updates above still read v_j from this place.
    col[j] = alpha;  // R(j, j); the rest of the reflector is no longer needed
  }
  for (int j = k - 1; j >= 0; --j) {
    double s = b[j];
    for (int c = j + 1; c < k; ++c) s -= a[static_cast<long>(c) * rows + j] * z[c];
    // The diagonal entry is an alpha that passed the rank tests, so the division is not by zero.
    z[j] = s / a[static_cast<long>(j) * rows + j];
  }
  return true;
}

}  // namespace

bool householder_least_squares(double* a, int rows, int k, double* b, double rank_tolerance,
                               double* z) {
  if (rows == 4) return householder_least_squares_sized<4>(a, rows, k, b, rank_tolerance, z);
  return householder_least_squares_sized<0>(a, rows, k, b, rank_tolerance, z);
}

}  // namespace solver::detail
