#include "linalg/convex_qp.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "linalg/dense.hpp"

namespace solver::detail {

void ConvexQp::reserve(int n, int rows) {
  const auto n1 = static_cast<std::size_t>(n) + 1;
  nnls_.reserve(n + 1, rows);
  shifted_q_.resize(n1);
  distance_rows_.resize(n1 * static_cast<std::size_t>(std::max(rows, 1)));
  unit_target_.resize(n1);
}

bool ConvexQp::solve(const double* l, const double* q, const double* a, const double* b, int n,
                     int rows, double* p, double* mult) {
  double* w = shifted_q_.data();
  std::copy(q, q + n, w);
  lower_solve(l, n, w);
  if (rows == 0) {
    for (int j = 0; j < n; ++j) p[j] = -w[j];
    lower_transpose_solve(l, n, p);
    return true;
  }
  // Column i of E: (g_i, h_i) with g_i = -L^{-1} a_i, h_i = -b_i - (L^{-1} a_i) . w.
  double scale = 0.0;
  for (int i = 0; i < rows; ++i) {
    double* col = distance_rows_.data() + static_cast<long>(i) * (n + 1);
    std::copy(a + static_cast<long>(i) * n, a + static_cast<long>(i + 1) * n, col);
    lower_solve(l, n, col);
    const double h = -b[i] - dot(col, w, n);
    for (int j = 0; j < n; ++j) col[j] = -col[j];
    col[n] = h;
    scale = std::max(scale, sup_norm(col, n + 1));
  }
  if (!std::isfinite(scale)) return false;
  std::fill(unit_target_.begin(), unit_target_.begin() + n + 1, 0.0);
  unit_target_[n] = 1.0;
  if (!nnls_.solve(distance_rows_.data(), n + 1, rows, unit_target_.data(), mult)) return false;
  // r = E u - f = -(NNLS residual); r_{n+1} < 0 unless the rows are inconsistent.
  const double* residual = nnls_.residual();
  const double last = -residual[n];
  if (!(last < -64.0 * std::numeric_limits<double>::epsilon())) return false;
  // v = -r_{1:n} / r_{n+1}, and p = L^{-T} (v - w).
  for (int i = 0; i < rows; ++i) mult[i] = mult[i] / (-last);
  for (int j = 0; j < n; ++j) p[j] = residual[j] / last - w[j];
  lower_transpose_solve(l, n, p);
  return true;
}

}  // namespace solver::detail
