#include "linalg/equality_qp.hpp"

#include <algorithm>
#include <cmath>

#include "linalg/dense.hpp"
#include "linalg/householder.hpp"

namespace solver::detail {

namespace {
constexpr double kRankTolerance = 1e-10;
constexpr double kPivotTolerance = 1e-13;
}  // namespace

void EqualityQp::reserve(int n, int k) {
  const auto sn = static_cast<std::size_t>(n);
  const auto sk = static_cast<std::size_t>(std::max(k, 1));
  reflectors_.resize(sn * sk);
  reflector_beta_.resize(sk);
  r_diagonal_.resize(std::max(sn, sk));
  row_norm_.resize(sk);
  row_order_.resize(sk);
  imposed_.resize(sk);
  q_matrix_.resize(sn * sn);
  range_coefficients_.resize(sn);
  gradient_at_p_.resize(sn);
  hessian_z_.resize(sn * sn);
  reduced_hessian_.resize(sn * sn);
  reduced_factor_.resize(sn * sn);
  null_step_.resize(sn);
}

bool EqualityQp::solve(const double* h, const double* q, const double* rows, const double* b,
                       int n, int k, double* p, double* mult) {
  return dispatch_size(n, [&](auto size) {
    return solve_sized<decltype(size)::value>(h, q, rows, b, k, p, mult, n);
  });
}

template <int kFixedN>
bool EqualityQp::solve_sized(const double* h, const double* q, const double* rows,
                             const double* b, int k, double* p, double* mult, int runtime_n) {
  const int n = fixed_or<kFixedN>(runtime_n);
  const int rank = factor_rows<kFixedN>(rows, k, n);
  for (int c = 0; c < k; ++c) imposed_[row_order_[c]] = c < rank ? 1 : 0;
  form_q<kFixedN>(rank, n);
  range_step<kFixedN>(b, rank, n, p);
  if (!null_space_step<kFixedN>(h, q, rank, n, p)) return false;
  multipliers<kFixedN>(h, q, p, rank, k, n, mult);
  return true;
}

// Column-pivoted QR of A^T: each step takes the row with the largest
// remaining part; it stops at the first that is (numerically) dependent.
// Returns the rank.
template <int kFixedN>
int EqualityQp::factor_rows(const double* rows, int k, int runtime_n) {
  const int n = fixed_or<kFixedN>(runtime_n);
  double* at = reflectors_.data();
  for (int c = 0; c < k; ++c) {
    std::copy(rows + static_cast<long>(c) * n, rows + static_cast<long>(c + 1) * n,
              at + static_cast<long>(c) * n);
    row_order_[c] = c;
    row_norm_[c] = sup_norm(at + static_cast<long>(c) * n, n);
  }
  double largest = 0.0;
  for (int c = 0; c < k; ++c) largest = std::max(largest, row_norm_[c]);
  int rank = 0;
  for (int j = 0; j < std::min(n, k); ++j) {
    int best = -1;
    double best_norm = 0.0;  // sum of squares
    for (int c = j; c < k; ++c) {
      const double* col = at + static_cast<long>(c) * n;
      double s = 0.0;
      for (int i = j; i < n; ++i) s += col[i] * col[i];
      if (best < 0 || s > best_norm) {
        best = c;
        best_norm = s;
      }
    }
    if (!(std::sqrt(best_norm) > kRankTolerance * largest)) break;
    if (best != j) {
      std::swap_ranges(at + static_cast<long>(j) * n, at + static_cast<long>(j + 1) * n,
                       at + static_cast<long>(best) * n);
      std::swap(row_order_[j], row_order_[best]);
    }
    double* col = at + static_cast<long>(j) * n;
    const Reflection reflection = make_reflection(col, j, std::sqrt(best_norm));
    reflector_beta_[j] = reflection.beta;
    for (int c = j + 1; c < k; ++c)
      apply_reflection<kFixedN>(col, reflection.beta, j, n, at + static_cast<long>(c) * n, 1);
    r_diagonal_[j] = reflection.alpha;
    rank = j + 1;
  }
  return rank;
}

// Q = H_0 ... H_{rank-1}, explicitly. Columns c < j are still e_c when H_j
// is applied (the later reflectors touch rows from j + 1 on only), and H_j
// leaves those unchanged: they are skipped.
template <int kFixedN>
void EqualityQp::form_q(int rank, int runtime_n) {
  const int n = fixed_or<kFixedN>(runtime_n);
  double* qm = q_matrix_.data();
  // Entry by entry rather than zero-fill and diagonal: for n x n this small
  // a library fill costs more than the stores.
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < n; ++c) qm[i * n + c] = i == c ? 1.0 : 0.0;
  for (int j = rank - 1; j >= 0; --j) {
    const double* v = reflectors_.data() + static_cast<long>(j) * n;
    for (int c = j; c < n; ++c) apply_reflection<kFixedN>(v, reflector_beta_[j], j, n, qm + c, n);
  }
}

// R(i, c), i <= c < rank.
double EqualityQp::r_entry(int i, int c, int n) const {
  return i == c ? r_diagonal_[i] : reflectors_[static_cast<long>(c) * n + i];
}

// Range part: R^T y = b (in pivot order), p = Y y.
template <int kFixedN>
void EqualityQp::range_step(const double* b, int rank, int runtime_n, double* p) {
  const int n = fixed_or<kFixedN>(runtime_n);
  double* y = range_coefficients_.data();
  for (int i = 0; i < rank; ++i) {
    double s = b[row_order_[i]];
    for (int c = 0; c < i; ++c) s -= r_entry(c, i, n) * y[c];
    y[i] = s / r_entry(i, i, n);
  }
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int c = 0; c < rank; ++c) s += q_matrix_[i * n + c] * y[c];
    p[i] = s;
  }
}

template <int kFixedN>
void EqualityQp::gradient_at(const double* h, const double* q, const double* p, int runtime_n) {
  const int n = fixed_or<kFixedN>(runtime_n);
  for (int i = 0; i < n; ++i) gradient_at_p_[i] = q[i] + dot(h + static_cast<long>(i) * n, p, n);
}

// Null-space part: (Z^T H Z) w = -Z^T (q + H p), p += Z w. Fails when the
// reduced Hessian is not positive definite.
template <int kFixedN>
bool EqualityQp::null_space_step(const double* h, const double* q, int rank, int runtime_n,
                                 double* p) {
  const int n = fixed_or<kFixedN>(runtime_n);
  const int nz = n - rank;
  if (nz <= 0) return true;
  const double* qm = q_matrix_.data();
  gradient_at<kFixedN>(h, q, p, n);
  double* w = null_step_.data();
  for (int a = 0; a < nz; ++a) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += qm[i * n + rank + a] * gradient_at_p_[i];
    w[a] = -s;
  }
  // H Z once, then Z^T (H Z); only the lower triangle, the one cholesky
  // reads. Each entry sums over increasing indices, skipping zero entries
  // of Z.
  for (int i = 0; i < n; ++i) {
    for (int col = 0; col < nz; ++col) {
      double hz = 0.0;
      for (int j = 0; j < n; ++j) hz += h[i * n + j] * qm[j * n + rank + col];
      hessian_z_[i * nz + col] = hz;
    }
  }
  for (int a = 0; a < nz; ++a) {
    for (int col = 0; col <= a; ++col) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) {
        const double zi = qm[i * n + rank + a];
        if (zi == 0.0) continue;
        s += zi * hessian_z_[i * nz + col];
      }
      reduced_hessian_[a * nz + col] = s;
    }
  }
  double scale = 0.0;
  for (int a = 0; a < nz; ++a) scale = std::max(scale, std::fabs(reduced_hessian_[a * nz + a]));
  if (!cholesky(reduced_hessian_.data(), 0.0, nz, kPivotTolerance * scale,
                reduced_factor_.data()))
    return false;
  lower_solve(reduced_factor_.data(), nz, w);
  lower_transpose_solve(reduced_factor_.data(), nz, w);
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int a = 0; a < nz; ++a) s += qm[i * n + rank + a] * w[a];
    p[i] += s;
  }
  return true;
}

// Multipliers: R lambda = -Y^T (q + H p); the dependent rows get 0.
template <int kFixedN>
void EqualityQp::multipliers(const double* h, const double* q, const double* p, int rank, int k,
                             int runtime_n, double* mult) {
  const int n = fixed_or<kFixedN>(runtime_n);
  gradient_at<kFixedN>(h, q, p, n);
  for (int c = rank; c < k; ++c) mult[row_order_[c]] = 0.0;
  for (int i = rank - 1; i >= 0; --i) {
    double s = 0.0;
    for (int r = 0; r < n; ++r) s -= q_matrix_[r * n + i] * gradient_at_p_[r];
    for (int c = i + 1; c < rank; ++c) s -= r_entry(i, c, n) * mult[row_order_[c]];
    mult[row_order_[i]] = s / r_entry(i, i, n);
  }
}

}  // namespace solver::detail
