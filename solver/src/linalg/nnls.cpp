/*
 * Finds the nonnegative weights by growing and shrinking a passive set, the columns allowed a
 * positive weight. Each round scores the remaining columns against the current residual, tries to
 * admit the best one, re-solves an unconstrained least squares on the set and recomputes the
 * residual for the next round. The search ends when no column would reduce the residual. u stays
 * nonnegative throughout, because a solution with a nonpositive weight is only approached, not
 * taken.
 */
#include "linalg/nnls.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "linalg/dense.hpp"
#include "linalg/householder.hpp"

namespace solver::detail {

namespace {
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kRankTolerance = 1e-11;
}  // namespace

// Must run before solve, with sizes at least as large: solve writes into these buffers without
// growing them.
void Nnls::reserve(int rows, int cols) {
  const auto r = static_cast<std::size_t>(rows);
  const auto c = static_cast<std::size_t>(cols);
  const auto k = std::min(r, c);
  residual_.resize(r);
  passive_solution_.resize(k + 1);
  passive_columns_.resize(r * (k + 1));
  factored_rhs_.resize(r);
  column_norm_.resize(c);
  passive_.resize(k + 1);
  in_passive_.resize(c);
  excluded_.resize(c);
}

bool Nnls::solve(const double* e, int rows, int cols, const double* f, double* u) {
  return dispatch_size(rows, [&](auto size) {
    return solve_sized<decltype(size)::value>(e, rows, cols, f, u);
  });
}

template <int kFixedRows>
bool Nnls::solve_sized(const double* e, int runtime_rows, int cols, const double* f, double* u) {
  const int rows = fixed_or<kFixedRows>(runtime_rows);
  std::fill(u, u + cols, 0.0);
  std::fill(in_passive_.begin(), in_passive_.begin() + cols, 0);
  std::fill(excluded_.begin(), excluded_.begin() + cols, 0);
  passive_count_ = 0;
  std::copy(f, f + rows, residual_.data());
  const double f_norm = sup_norm(f, rows);
  for (int j = 0; j < cols; ++j)
    column_norm_[j] = sup_norm(e + static_cast<long>(j) * rows, rows);

  // A round that ends in a rejected column counts too. With 4 columns the limit is 22 rounds.
  const int max_iterations = 3 * cols + 10;
  for (int iteration = 0; iteration < max_iterations; ++iteration) {
    const int entering = entering_column<kFixedRows>(e, rows, cols, f_norm);
    if (entering < 0) return true;
    bool failed = false;
    admit<kFixedRows>(entering, e, rows, cols, f, u, failed);
    if (failed) return false;
    update_residual<kFixedRows>(e, rows, cols, f, u);
  }
  return false;
}

// The column with the largest scaled gradient component w_j = E_j . r, or
// -1 when none is positive beyond rounding (u is optimal).
template <int kFixedRows>
int Nnls::entering_column(const double* e, int runtime_rows, int cols, double f_norm) const {
  const int rows = fixed_or<kFixedRows>(runtime_rows);
  int entering = -1;
  // More columns than rows cannot be independent, and the QR behind solve_on_passive needs at most
  // as many columns as rows.
  if (passive_count_ >= rows) return entering;
  double best = 0.0;
  for (int j = 0; j < cols; ++j) {
    if (in_passive_[j] || excluded_[j] || !(column_norm_[j] > 0.0)) continue;
    const double w = dot(e + static_cast<long>(j) * rows, residual_.data(), rows) / column_norm_[j];
    // The threshold scales with f, so scaling f does not change when the search stops. On equal
    // scores the lowest column number wins.
    if (w > 64.0 * kEps * f_norm && w > best) {
      best = w;
      entering = j;
    }
  }
  return entering;
}

// Adds the entering column to the passive set and solves on it, dropping
// the columns whose weight would turn negative until all are positive.
template <int kFixedRows>
void Nnls::admit(int entering, const double* e, int runtime_rows, int cols, const double* f,
                 double* u, bool& failed) {
  passive_[passive_count_++] = entering;
  in_passive_[entering] = 1;
  bool first = true;
  for (;;) {
    const bool independent = solve_on_passive<kFixedRows>(e, runtime_rows, f);
    // The entering column was appended last, so its weight is the last entry of the solution. A
    // rejection leaves u as it was, and hence the residual too; without the exclusion mark the
    // next round would pick the same column again.
    if (first && (!independent || !(passive_solution_[passive_count_ - 1] > 0.0))) {
      // Dependent on the passive columns, or pointing the wrong way after
      // rounding: it cannot enter now.
      --passive_count_;
      in_passive_[entering] = 0;
      excluded_[entering] = 1;
      return;
    }
    if (!independent) {
      failed = true;
      return;
    }
    // An admitted column changes the residual, so columns rejected earlier may now be able to
    // enter.
    if (first) std::fill(excluded_.begin(), excluded_.begin() + cols, 0);
    first = false;
    bool all_positive = true;
    for (int p = 0; p < passive_count_; ++p)
      all_positive = all_positive && passive_solution_[p] > 0.0;
    if (all_positive) {
      for (int p = 0; p < passive_count_; ++p) u[passive_[p]] = passive_solution_[p];
      return;
    }
    step_towards_passive_solution(u);
    if (passive_count_ == 0) return;
  }
}

// Steps from u towards the passive solution until the first passive
// component reaches 0; that one (and any other at 0) leaves the passive set.
void Nnls::step_towards_passive_solution(double* u) {
  const double* z = passive_solution_.data();
  double alpha = 1.0;
  int blocking = -1;
  for (int p = 0; p < passive_count_; ++p) {
    if (z[p] <= 0.0) {
      const double uj = u[passive_[p]];
      // The divisor is positive: passive columns already hold u > 0, and the newly entered one,
      // still at 0, has z > 0 on the first pass and so is not tested here.
      const double ratio = uj / (uj - z[p]);
      if (blocking < 0 || ratio < alpha) {
        alpha = ratio;
        blocking = p;
      }
    }
  }
  int kept = 0;
  for (int p = 0; p < passive_count_; ++p) {
    const int j = passive_[p];
    // With u = (2, 1) and z = (-1, 3), alpha is 2/3: the first weight becomes 0 and leaves, the
    // second becomes 1 + 2/3 * 2 = 2.33. The blocking weight is set to exactly 0 because rounding
    // could leave it slightly positive; this way each pass removes at least one column and the
    // loop in admit ends.
    u[j] = (p == blocking) ? 0.0 : u[j] + alpha * (z[p] - u[j]);
    if (u[j] > 0.0) {
      passive_[kept++] = j;
    } else {
      u[j] = 0.0;
      in_passive_[j] = 0;
    }
  }
  passive_count_ = kept;
}

template <int kFixedRows>
bool Nnls::solve_on_passive(const double* e, int runtime_rows, const double* f) {
  const int rows = fixed_or<kFixedRows>(runtime_rows);
  for (int p = 0; p < passive_count_; ++p) {
    const double* col = e + static_cast<long>(passive_[p]) * rows;
    std::copy(col, col + rows, passive_columns_.data() + static_cast<long>(p) * rows);
  }
  // The factorisation destroys both its matrix and its right-hand side, so it works on copies,
  // rebuilt from e and f on each call.
  std::copy(f, f + rows, factored_rhs_.data());
  return householder_least_squares(passive_columns_.data(), rows, passive_count_,
                                   factored_rhs_.data(), kRankTolerance,
                                   passive_solution_.data());
}

// r = f - E u, summed over columns in increasing order.
template <int kFixedRows>
void Nnls::update_residual(const double* e, int runtime_rows, int cols, const double* f,
                           const double* u) {
  const int rows = fixed_or<kFixedRows>(runtime_rows);
  // Starting again from f, instead of correcting the old residual, keeps rounding errors from
  // building up over the rounds.
  std::copy(f, f + rows, residual_.data());
  for (int j = 0; j < cols; ++j) {
    if (u[j] == 0.0) continue;
    const double* col = e + static_cast<long>(j) * rows;
    for (int i = 0; i < rows; ++i) residual_[i] -= col[i] * u[j];
  }
}

}  // namespace solver::detail
