/*
 * Gathers signed gradient columns, has the nonnegative solver weigh them against the negated
 * objective gradient, and folds the weights back into one multiplier per constraint. Columns are
 * written without a bounds check, so reserve must first have been called for sizes at least as
 * large.
 */
#include "method/multiplier_estimate.hpp"

#include <algorithm>

namespace solver::detail {

void MultiplierEstimate::reserve(int n, int m) {
  const auto sn = static_cast<std::size_t>(n);
  // The worst case is all equalities and all variables with l = u, two columns each: n = 3 and m =
  // 2 need 10.
  const auto cols = 2 * static_cast<std::size_t>(m) + 2 * sn;
  nnls_.reserve(n, static_cast<int>(cols));
  columns_.resize(cols * sn);
  target_.resize(sn);
  weights_.resize(cols);
  column_owner_.resize(cols);
  negative_.resize(cols);
}

void MultiplierEstimate::estimate(int n, int m, const bool* equatn, const Box& box,
                                  const double* x, const double* c, const double* gf,
                                  const double* jacobian, double active_width, double* lambda) {
  int cols = 0;
  auto add_column = [&](int owner, bool negative) {
    column_owner_[cols] = owner;
    negative_[cols] = negative ? 1 : 0;
    return columns_.data() + static_cast<long>(cols++) * n;
  };
  for (int i = 0; i < m; ++i) {
    lambda[i] = 0.0;
    // With width 0.1, an inequality at -0.05 enters and one at -0.5 keeps multiplier 0.
    if (!(equatn[i] || c[i] >= -active_width)) continue;
    const double* row = jacobian + static_cast<long>(i) * n;
    std::copy(row, row + n, add_column(i, false));
    if (equatn[i]) {
      double* col = add_column(i, true);
      for (int j = 0; j < n; ++j) col[j] = -row[j];
    }
  }
  for (int j = 0; j < n; ++j) {
    const bool at_lower = x[j] == box.l[j];
    const bool at_upper = x[j] == box.u[j];
    if (at_lower) {
      // The shift by one keeps variable 0 (owner -1) distinct from constraint 0.
      double* col = add_column(-(j + 1), true);
      std::fill(col, col + n, 0.0);
      col[j] = -1.0;
    }
    if (at_upper) {
      double* col = add_column(-(j + 1), false);
      std::fill(col, col + n, 0.0);
      col[j] = 1.0;
    }
  }
  if (cols == 0) return;
  for (int j = 0; j < n; ++j) target_[j] = -gf[j];
  nnls_.solve(columns_.data(), n, cols, target_.data(), weights_.data());
  for (int k = 0; k < cols; ++k) {
    const int owner = column_owner_[k];
    if (owner < 0) continue;
    // An equality sums both its columns: weights 0 and 2.5 give -2.5.
    lambda[owner] += negative_[k] ? -weights_[k] : weights_[k];
  }
}

}  // namespace solver::detail
