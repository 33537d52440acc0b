#include "equality_qp.hpp"

#include <algorithm>
#include <cmath>

#include "dense.hpp"

namespace solver::detail {

namespace {
constexpr double kRankTolerance = 1e-10;
constexpr double kPivotTolerance = 1e-13;
}  // namespace

void EqualityQp::reserve(int n, int k) {
  const auto sn = static_cast<std::size_t>(n);
  const auto sk = static_cast<std::size_t>(std::max(k, 1));
  at_.resize(sn * sk);
  beta_.resize(sk);
  q_full_.resize(sn * sn);
  reduced_.resize(sn * sn);
  hz_.resize(sn * sn);
  reduced_l_.resize(sn * sn);
  rhs_.resize(sn);
  work_.resize(std::max(sn, sk));
  g_.resize(sn);
  colnorm_.resize(sk);
  perm_.resize(sk);
  imposed_.resize(sk);
}

bool EqualityQp::solve(const double* h, const double* q, const double* rows, const double* b,
                       int n, int k, double* p, double* mult) {
  // The age model's subproblems have 4 variables: with the size known at
  // compile time the loops over the variables unroll; the arithmetic and
  // its order are the same as for any other n.
  if (n == 4) return solve_sized<4>(h, q, rows, b, k, p, mult, n);
  return solve_sized<0>(h, q, rows, b, k, p, mult, n);
}

template <int kFixedN>
bool EqualityQp::solve_sized(const double* h, const double* q, const double* rows,
                             const double* b, int k, double* p, double* mult, int runtime_n) {
  const int n = kFixedN > 0 ? kFixedN : runtime_n;
  // A^T, column-major n x k: column c is row c of the constraints.
  for (int c = 0; c < k; ++c) {
    std::copy(rows + static_cast<long>(c) * n, rows + static_cast<long>(c + 1) * n,
              at_.data() + static_cast<long>(c) * n);
    perm_[c] = c;
    colnorm_[c] = sup_norm(at_.data() + static_cast<long>(c) * n, n);
  }
  double largest = 0.0;
  for (int c = 0; c < k; ++c) largest = std::max(largest, colnorm_[c]);
  int rank = 0;
  for (int j = 0; j < std::min(n, k); ++j) {
    // Pivot: the column with the largest remaining part below row j.
    int best = -1;
    double best_norm = 0.0;
    for (int c = j; c < k; ++c) {
      const double* col = at_.data() + static_cast<long>(c) * n;
      double s = 0.0;
      for (int i = j; i < n; ++i) s += col[i] * col[i];
      if (best < 0 || s > best_norm) {
        best = c;
        best_norm = s;
      }
    }
    if (!(std::sqrt(best_norm) > kRankTolerance * largest)) break;
    if (best != j) {
      std::swap_ranges(at_.data() + static_cast<long>(j) * n,
                       at_.data() + static_cast<long>(j + 1) * n,
                       at_.data() + static_cast<long>(best) * n);
      std::swap(perm_[j], perm_[best]);
    }
    double* col = at_.data() + static_cast<long>(j) * n;
    double alpha = std::sqrt(best_norm);
    if (col[j] > 0.0) alpha = -alpha;
    col[j] -= alpha;
    beta_[j] = -alpha * col[j];  // v^T v / 2
    for (int c = j + 1; c < k; ++c) {
      double* other = at_.data() + static_cast<long>(c) * n;
      double s = 0.0;
      for (int i = j; i < n; ++i) s += col[i] * other[i];
      const double t = s / beta_[j];
      for (int i = j; i < n; ++i) other[i] -= t * col[i];
    }
    // Keep the reflector in col(j:), R(j,j) aside in work_.
    work_[j] = alpha;
    rank = j + 1;
  }
  for (int c = 0; c < k; ++c) imposed_[perm_[c]] = c < rank ? 1 : 0;
  // Q = H_0 ... H_{rank-1}, explicitly (n x n, row-major q_full_[i*n + c]).
  // Entry by entry rather than zero-fill and diagonal: for n x n this small
  // a library fill costs more than the stores.
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < n; ++c) q_full_[i * n + c] = i == c ? 1.0 : 0.0;
  // Columns c < j are still e_c when H_j is applied (the later reflectors
  // touch rows from j + 1 on only), and H_j leaves those unchanged: they
  // are skipped.
  for (int j = rank - 1; j >= 0; --j) {
    const double* v = at_.data() + static_cast<long>(j) * n;
    for (int c = j; c < n; ++c) {
      double s = 0.0;
      for (int i = j; i < n; ++i) s += v[i] * q_full_[i * n + c];
      const double t = s / beta_[j];
      for (int i = j; i < n; ++i) q_full_[i * n + c] -= t * v[i];
    }
  }
  auto r_entry = [&](int i, int c) {  // R(i, c), i <= c < rank
    return i == c ? work_[i] : at_[static_cast<long>(c) * n + i];
  };
  // Range part: R^T y = b_perm, p = Y y.
  for (int i = 0; i < rank; ++i) {
    double s = b[perm_[i]];
    for (int c = 0; c < i; ++c) s -= r_entry(c, i) * rhs_[c];
    rhs_[i] = s / r_entry(i, i);
  }
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int c = 0; c < rank; ++c) s += q_full_[i * n + c] * rhs_[c];
    p[i] = s;
  }
  // Null-space part: (Z^T H Z) w = -Z^T (q + H p), p += Z w.
  const int nz = n - rank;
  if (nz > 0) {
    for (int i = 0; i < n; ++i) g_[i] = q[i] + dot(h + static_cast<long>(i) * n, p, n);
    for (int a = 0; a < nz; ++a) {
      double s = 0.0;
      for (int i = 0; i < n; ++i) s += q_full_[i * n + rank + a] * g_[i];
      work_[rank + a] = -s;  // rank + a < n <= size
    }
    // H Z once (n x nz, row-major in hz_), then Z^T (H Z); only the lower
    // triangle, the one cholesky reads. Each entry sums over increasing
    // indices, skipping zero entries of Z.
    for (int i = 0; i < n; ++i) {
      for (int bcol = 0; bcol < nz; ++bcol) {
        double hz = 0.0;
        for (int j = 0; j < n; ++j) hz += h[i * n + j] * q_full_[j * n + rank + bcol];
        hz_[i * nz + bcol] = hz;
      }
    }
    for (int a = 0; a < nz; ++a) {
      for (int bcol = 0; bcol <= a; ++bcol) {
        double s = 0.0;
        for (int i = 0; i < n; ++i) {
          const double zi = q_full_[i * n + rank + a];
          if (zi == 0.0) continue;
          s += zi * hz_[i * nz + bcol];
        }
        reduced_[a * nz + bcol] = s;
      }
    }
    double scale = 0.0;
    for (int a = 0; a < nz; ++a) scale = std::max(scale, std::fabs(reduced_[a * nz + a]));
    if (!cholesky(reduced_.data(), 0.0, nz, kPivotTolerance * scale, reduced_l_.data()))
      return false;
    double* w = work_.data() + rank;
    lower_solve(reduced_l_.data(), nz, w);
    lower_transpose_solve(reduced_l_.data(), nz, w);
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int a = 0; a < nz; ++a) s += q_full_[i * n + rank + a] * w[a];
      p[i] += s;
    }
  }
  // Multipliers: R lambda = -Y^T (q + H p).
  for (int i = 0; i < n; ++i) g_[i] = q[i] + dot(h + static_cast<long>(i) * n, p, n);
  for (int c = rank; c < k; ++c) mult[perm_[c]] = 0.0;  // the dependent rows
  for (int i = rank - 1; i >= 0; --i) {
    double s = 0.0;
    for (int r = 0; r < n; ++r) s -= q_full_[r * n + i] * g_[r];
    for (int c = i + 1; c < rank; ++c) s -= r_entry(i, c) * mult[perm_[c]];
    mult[perm_[i]] = s / r_entry(i, i);
  }
  return true;
}

}  // namespace solver::detail
