/*
 * Solves the QP by a change of variables with the Cholesky factor, a nonnegative least-squares
 * solve on the transformed rows, and a map from its residual back to p and mult. reserve has to
 * come first with at least the same n and rows, as solve writes to the buffers without checking
 * their size.
 */
#include "convex_qp.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dense.hpp"

namespace solver::detail {

void ConvexQp::reserve(int n, int rows) {
  const auto n1 = static_cast<std::size_t>(n) + 1;
  nnls_.reserve(n + 1, rows);
  w_.resize(n1);
  e_.resize(n1 * static_cast<std::size_t>(std::max(rows, 1)));
  f_.resize(n1);
  v_.resize(n1);
}

bool ConvexQp::solve(const double* l, const double* q, const double* a, const double* b, int n,
                     int rows, double* p, double* mult) {
  std::copy(q, q + n, w_.data());
  lower_solve(l, n, w_.data());
  // With no rows the minimiser is -H^{-1} q, and mult is left untouched.
  if (rows == 0) {
    for (int j = 0; j < n; ++j) p[j] = -w_[j];
    lower_transpose_solve(l, n, p);
    return true;
  }
  // Column i of E: (g_i, h_i) with g_i = -L^{-1} a_i, h_i = -b_i - (L^{-1} a_i) . w.
  double scale = 0.0;
  for (int i = 0; i < rows; ++i) {
    double* col = e_.data() + static_cast<long>(i) * (n + 1);
    std::copy(a + static_cast<long>(i) * n, a + static_cast<long>(i + 1) * n, col);
    lower_solve(l, n, col);
    // h needs L^{-1} a_i itself, so it is taken before the column changes sign.
    const double h = -b[i] - dot(col, w_.data(), n);
    for (int j = 0; j < n; ++j) col[j] = -col[j];
    col[n] = h;
    scale = std::max(scale, sup_norm(col, n + 1));
  }
  if (!std::isfinite(scale)) return false;
  std::fill(f_.begin(), f_.begin() + n + 1, 0.0);
  f_[n] = 1.0;
  if (!nnls_.solve(e_.data(), n + 1, rows, f_.data(), mult)) return false;
  // r = E u - f = -(NNLS residual); r_{n+1} < 0 unless the rows are inconsistent.
  const double* residual = nnls_.residual();
  const double last = -residual[n];
  // The negated comparison also rejects NaN, and it keeps the divisions below away from zero.
  if (!(last < -64.0 * std::numeric_limits<double>::epsilon())) return false;
  for (int j = 0; j < n; ++j) v_[j] = residual[j] / last;  // v = -r_{1:n} / r_{n+1}
  // For 0.5 p^2 with p >= 1, E = (1, 1) gives weight 0.5 and residual (-0.5, 0.5); last is -0.5,
  // so v = p = 1 and the multiplier is 1.
  for (int i = 0; i < rows; ++i) mult[i] = mult[i] / (-last);
  for (int j = 0; j < n; ++j) p[j] = v_[j] - w_[j];
  lower_transpose_solve(l, n, p);
  return true;
}

}  // namespace solver::detail
