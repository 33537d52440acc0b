#pragma once
// Householder QR. A reflection H = I - v v^T / beta, beta = v^T v / 2, maps
// the part of a column from row j on to alpha e_j; the factorisations below
// (least squares here, the equality QP's pivoted one) build and apply their
// reflections with these two functions only.
#include "linalg/fixed_size.hpp"

namespace solver::detail {

struct Reflection {
  double alpha;  // R(j, j): minus the sign of col_j times the norm
  double beta;   // v^T v / 2
};

// Overwrites col(j:) with the reflector v = col(j:) - alpha e_j, given the
// norm of col(j:).
inline Reflection make_reflection(double* col, int j, double norm) {
  double alpha = norm;
  if (col[j] > 0.0) alpha = -alpha;
  col[j] -= alpha;
  return {alpha, -alpha * col[j]};
}

// other(j:rows) = H other(j:rows), the entries of `other` `stride` apart.
template <int kFixedRows>
void apply_reflection(const double* v, double beta, int j, int runtime_rows, double* other,
                      int stride) {
  const int rows = fixed_or<kFixedRows>(runtime_rows);
  double s = 0.0;
  for (int i = j; i < rows; ++i) s += v[i] * other[i * stride];
  const double t = s / beta;
  for (int i = j; i < rows; ++i) other[i * stride] -= t * v[i];
}

// Least squares by Householder QR on a column-major rows x k matrix a
// (k <= rows), destroyed: minimises ||a z - b||_2, b destroyed too. Returns
// false when a column is (numerically) dependent on the earlier ones: a
// diagonal entry of R at most rank_tolerance times the sup-norm of its
// original column.
bool householder_least_squares(double* a, int rows, int k, double* b, double rank_tolerance,
                               double* z);

}  // namespace solver::detail
