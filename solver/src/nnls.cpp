#include "nnls.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dense.hpp"

namespace solver::detail {

namespace {
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kRankTolerance = 1e-11;
}  // namespace

void Nnls::reserve(int rows, int cols) {
  const auto r = static_cast<std::size_t>(rows);
  const auto c = static_cast<std::size_t>(cols);
  const auto k = std::min(r, c);
  r_.resize(r);
  z_.resize(k + 1);
  qr_.resize(r * (k + 1));
  rhs_.resize(r);
  colnorm_.resize(c);
  passive_.resize(k + 1);
  in_passive_.resize(c);
  excluded_.resize(c);
}

template <int kFixedRows>
bool Nnls::solve_on_passive(const double* e, int runtime_rows, const double* f) {
  const int rows = kFixedRows > 0 ? kFixedRows : runtime_rows;
  for (int p = 0; p < npassive_; ++p) {
    const double* col = e + static_cast<long>(passive_[p]) * rows;
    std::copy(col, col + rows, qr_.data() + static_cast<long>(p) * rows);
  }
  std::copy(f, f + rows, rhs_.data());
  return householder_least_squares(qr_.data(), rows, npassive_, rhs_.data(), kRankTolerance,
                                   z_.data());
}

// The multiplier estimates of the age model's subproblems have 4 rows (its
// variables): with that known at compile time the loops over the rows
// unroll; the arithmetic and its order are the same for any other size.
bool Nnls::solve(const double* e, int rows, int cols, const double* f, double* u) {
  if (rows == 4) return solve_sized<4>(e, rows, cols, f, u);
  return solve_sized<0>(e, rows, cols, f, u);
}

template <int kFixedRows>
bool Nnls::solve_sized(const double* e, int runtime_rows, int cols, const double* f, double* u) {
  const int rows = kFixedRows > 0 ? kFixedRows : runtime_rows;
  std::fill(u, u + cols, 0.0);
  std::fill(in_passive_.begin(), in_passive_.begin() + cols, 0);
  std::fill(excluded_.begin(), excluded_.begin() + cols, 0);
  npassive_ = 0;
  std::copy(f, f + rows, r_.data());
  const double fnorm = sup_norm(f, rows);
  for (int j = 0; j < cols; ++j) colnorm_[j] = sup_norm(e + static_cast<long>(j) * rows, rows);

  const int max_iterations = 3 * cols + 10;
  for (int iteration = 0; iteration < max_iterations; ++iteration) {
    // Entering column: largest scaled gradient component w_j = E_j . r.
    int entering = -1;
    double best = 0.0;
    if (npassive_ < rows) {
      for (int j = 0; j < cols; ++j) {
        if (in_passive_[j] || excluded_[j] || !(colnorm_[j] > 0.0)) continue;
        const double w = dot(e + static_cast<long>(j) * rows, r_.data(), rows) / colnorm_[j];
        if (w > 64.0 * kEps * fnorm && w > best) {
          best = w;
          entering = j;
        }
      }
    }
    if (entering < 0) return true;

    passive_[npassive_++] = entering;
    in_passive_[entering] = 1;
    bool first = true;
    for (;;) {
      const bool independent = solve_on_passive<kFixedRows>(e, rows, f);
      if (first && (!independent || !(z_[npassive_ - 1] > 0.0))) {
        // Dependent on the passive columns, or pointing the wrong way after
        // rounding: it cannot enter now.
        --npassive_;
        in_passive_[entering] = 0;
        excluded_[entering] = 1;
        break;
      }
      if (!independent) return false;
      if (first) std::fill(excluded_.begin(), excluded_.begin() + cols, 0);
      first = false;
      bool all_positive = true;
      for (int p = 0; p < npassive_; ++p) all_positive = all_positive && z_[p] > 0.0;
      if (all_positive) {
        for (int p = 0; p < npassive_; ++p) u[passive_[p]] = z_[p];
        break;
      }
      // Step from u towards z until the first passive component reaches 0;
      // that one (and any other at 0) leaves the passive set.
      double alpha = 1.0;
      int blocking = -1;
      for (int p = 0; p < npassive_; ++p) {
        if (z_[p] <= 0.0) {
          const double uj = u[passive_[p]];
          const double ratio = uj / (uj - z_[p]);
          if (blocking < 0 || ratio < alpha) {
            alpha = ratio;
            blocking = p;
          }
        }
      }
      int kept = 0;
      for (int p = 0; p < npassive_; ++p) {
        const int j = passive_[p];
        u[j] = (p == blocking) ? 0.0 : u[j] + alpha * (z_[p] - u[j]);
        if (u[j] > 0.0) {
          passive_[kept++] = j;
        } else {
          u[j] = 0.0;
          in_passive_[j] = 0;
        }
      }
      npassive_ = kept;
      if (npassive_ == 0) break;
    }
    // r = f - E u, summed over columns in increasing order.
    std::copy(f, f + rows, r_.data());
    for (int j = 0; j < cols; ++j) {
      if (u[j] == 0.0) continue;
      const double* col = e + static_cast<long>(j) * rows;
      for (int i = 0; i < rows; ++i) r_[i] -= col[i] * u[j];
    }
  }
  return false;
}

}  // namespace solver::detail
