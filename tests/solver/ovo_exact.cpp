#include "ovo_exact.hpp"

#include <algorithm>
#include <cmath>

namespace solver_test {

namespace {

using Real = long double;  // the reference works in extended precision

// Gaussian elimination with partial pivoting on a k x k system (k <= 4);
// false when singular.
bool solve_small(std::vector<Real> a, std::vector<Real> b, int k, std::vector<Real>& x) {
  // Rows are scaled to unit size first: with a large sigma the equality
  // rows are many orders below the row sum(mu) = 1.
  for (int r = 0; r < k; ++r) {
    Real rmax = 0.0L;
    for (int c = 0; c < k; ++c) rmax = std::max(rmax, std::fabs(a[r * k + c]));
    if (!(rmax > 0.0L)) return false;
    for (int c = 0; c < k; ++c) a[r * k + c] /= rmax;
    b[r] /= rmax;
  }
  for (int col = 0; col < k; ++col) {
    int pivot = col;
    for (int r = col + 1; r < k; ++r)
      if (std::fabs(a[r * k + col]) > std::fabs(a[pivot * k + col])) pivot = r;
    if (std::fabs(a[pivot * k + col]) < 1e-30L) return false;
    if (pivot != col) {
      for (int c = 0; c < k; ++c) std::swap(a[col * k + c], a[pivot * k + c]);
      std::swap(b[col], b[pivot]);
    }
    for (int r = col + 1; r < k; ++r) {
      const Real t = a[r * k + col] / a[col * k + col];
      for (int c = col; c < k; ++c) a[r * k + c] -= t * a[col * k + c];
      b[r] -= t * b[col];
    }
  }
  x.assign(k, 0.0L);
  for (int r = k - 1; r >= 0; --r) {
    Real s = b[r];
    for (int c = r + 1; c < k; ++c) s -= a[r * k + c] * x[c];
    x[r] = s / a[r * k + r];
  }
  return true;
}

struct Candidate {
  std::array<Real, 3> d;
  std::array<Real, 3> gbar;
  Real z;
};

// Support s (|s| samples), bound set mask. Unknowns: mu_s with sum 1; free
// components d_j = -gbar_j / sigma, bound ones d_j = -xk_j. Equations: all
// pieces of the support equal: (g_s - g_s0) . d(mu) = 0.
bool try_support(const std::array<double, 3>& xk, const std::vector<double>& g, int m,
                 double sigma_in, const std::vector<int>& s, int mask, std::vector<Real>& mu,
                 Candidate& out) {
  const Real sigma = sigma_in;
  const int k = static_cast<int>(s.size());
  std::vector<Real> a(k * k, 0.0L), b(k, 0.0L);
  for (int c = 0; c < k; ++c) a[c] = 1.0L;
  b[0] = 1.0L;
  for (int r = 1; r < k; ++r) {
    for (int j = 0; j < 3; ++j) {
      const Real diff = static_cast<Real>(g[s[r] * 3 + j]) - static_cast<Real>(g[s[0] * 3 + j]);
      if (mask & (1 << j)) {
        b[r] += diff * static_cast<Real>(xk[j]);
      } else {
        for (int c = 0; c < k; ++c) a[r * k + c] += -diff * static_cast<Real>(g[s[c] * 3 + j]) / sigma;
      }
    }
  }
  if (!solve_small(a, b, k, mu)) return false;
  for (int c = 0; c < k; ++c)
    if (mu[c] < -1e-13L) return false;
  std::array<Real, 3> gbar{0, 0, 0};
  Real gmax = 0.0L;
  for (int c = 0; c < k; ++c)
    for (int j = 0; j < 3; ++j) gbar[j] += mu[c] * static_cast<Real>(g[s[c] * 3 + j]);
  for (int i = 0; i < m * 3; ++i) gmax = std::max(gmax, std::fabs(static_cast<Real>(g[i])));
  std::array<Real, 3> d{};
  for (int j = 0; j < 3; ++j) {
    const Real x = xk[j];
    if (mask & (1 << j)) {
      d[j] = -x;
      // Held at 0 only if the dual's projection would clip it there.
      if (x - gbar[j] / sigma > 1e-13L * (std::fabs(x) + std::fabs(gbar[j] / sigma))) return false;
    } else {
      d[j] = -gbar[j] / sigma;
      if (x + d[j] < -1e-16L * std::max(1.0L, std::fabs(x))) return false;
    }
  }
  const Real dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  const Real dnorm = std::sqrt(dd);
  Real zmax = -1e300L;
  Real zs = 0.0L;
  for (int i = 0; i < m; ++i) {
    Real q = 0.5L * sigma * dd;
    for (int j = 0; j < 3; ++j) q += static_cast<Real>(g[i * 3 + j]) * d[j];
    zmax = std::max(zmax, q);
    if (i == s[0]) zs = q;
  }
  // The pieces cancel to zs from terms of size |g| |d| and sigma |d|^2.
  const Real terms = gmax * dnorm + sigma * dd;
  if (zmax > zs + 1e-12L * terms) return false;
  out = Candidate{d, gbar, zmax};
  return true;
}

// d = 0 is the exact solution when 0 lies in the convex hull of the rows
// (free components), with the components of xk at 0 allowed a nonnegative
// remainder: then every other step raises some piece. Square systems
// sum mu = 1, sum mu_i g_iF = 0 over supports of |F| + 1 rows find it
// whenever 0 is inside a simplex of rows, which is what happens for real
// data (boundary cases are left to the general search).
bool stationary(const std::array<double, 3>& xk, const std::vector<double>& g, int m,
                std::vector<double>& mu_out) {
  for (int mask = 0; mask < 8; ++mask) {
    bool allowed = true;
    for (int j = 0; j < 3; ++j)
      if ((mask & (1 << j)) && xk[j] != 0.0) allowed = false;
    if (!allowed) continue;
    std::vector<int> free;
    for (int j = 0; j < 3; ++j)
      if (!(mask & (1 << j))) free.push_back(j);
    const int k = static_cast<int>(free.size()) + 1;
    if (k > m) continue;
    std::vector<int> s(k);
    for (int c = 0; c < k; ++c) s[c] = c;
    std::vector<Real> mu;
    for (;;) {
      std::vector<Real> a(k * k, 0.0L), b(k, 0.0L);
      for (int c = 0; c < k; ++c) a[c] = 1.0L;
      b[0] = 1.0L;
      for (int r = 1; r < k; ++r)
        for (int c = 0; c < k; ++c) a[r * k + c] = g[s[c] * 3 + free[r - 1]];
      if (solve_small(a, b, k, mu)) {
        bool ok = true;
        for (int c = 0; c < k; ++c) ok = ok && mu[c] > 0.0L;
        for (int j = 0; j < 3 && ok; ++j) {
          if (!(mask & (1 << j))) continue;
          Real gj = 0.0L;
          for (int c = 0; c < k; ++c) gj += mu[c] * static_cast<Real>(g[s[c] * 3 + j]);
          ok = gj >= 0.0L;
        }
        if (ok) {
          mu_out.assign(m, 0.0);
          for (int c = 0; c < k; ++c) mu_out[s[c]] += static_cast<double>(mu[c]);
          return true;
        }
      }
      int pos = k - 1;
      while (pos >= 0 && s[pos] == m - k + pos) --pos;
      if (pos < 0) break;
      ++s[pos];
      for (int c = pos + 1; c < k; ++c) s[c] = s[c - 1] + 1;
    }
  }
  return false;
}

OvoExact exact_distinct(const std::array<double, 3>& xk, const std::vector<double>& grad, int m,
                        double sigma);

}  // namespace

OvoExact exact_ovo_solution(const std::array<double, 3>& xk, const std::vector<double>& rows,
                            int m_rows, double sigma) {
  // Identical rows are one piece: the search runs over the distinct ones and
  // their multiplier goes to the first copy.
  std::vector<double> grad;
  std::vector<int> first_copy;
  for (int i = 0; i < m_rows; ++i) {
    int same = -1;
    for (std::size_t k = 0; k < first_copy.size() && same < 0; ++k) {
      const int r = first_copy[k];
      if (rows[i * 3] == rows[r * 3] && rows[i * 3 + 1] == rows[r * 3 + 1] &&
          rows[i * 3 + 2] == rows[r * 3 + 2])
        same = r;
    }
    if (same >= 0) continue;
    first_copy.push_back(i);
    grad.insert(grad.end(), rows.begin() + i * 3, rows.begin() + i * 3 + 3);
  }
  const int m = static_cast<int>(first_copy.size());
  OvoExact best = exact_distinct(xk, grad, m, sigma);
  std::vector<double> mu(m_rows, 0.0);
  for (int k = 0; k < m && best.found; ++k) mu[first_copy[k]] = best.mu[k];
  best.mu = mu;
  return best;
}

namespace {

OvoExact exact_distinct(const std::array<double, 3>& xk, const std::vector<double>& grad, int m,
                        double sigma) {
  OvoExact best;
  if (stationary(xk, grad, m, best.mu)) {
    best.found = true;
    best.stationary = true;
    for (int j = 0; j < 3; ++j) {
      best.x[j] = xk[j];
      best.at_bound[j] = xk[j] == 0.0;
    }
    return best;
  }
  std::vector<Real> mu;
  Real best_z = 0.0L;
  Candidate cand{};
  for (int mask = 0; mask < 8; ++mask) {
    int held = 0;
    for (int j = 0; j < 3; ++j)
      if (mask & (1 << j)) ++held;
    const int max_support = std::min(m, 4 - held);
    // Enumerate supports of size 1..max_support in lexicographic order.
    for (int k = 1; k <= max_support; ++k) {
      std::vector<int> s(k);
      for (int c = 0; c < k; ++c) s[c] = c;
      for (;;) {
        if (try_support(xk, grad, m, sigma, s, mask, mu, cand)) {
          if (!best.found || cand.z < best_z) {
            best.found = true;
            best_z = cand.z;
            for (int j = 0; j < 3; ++j) {
              best.d[j] = static_cast<double>(cand.d[j]);
              best.x[j] = static_cast<double>(static_cast<Real>(xk[j]) + cand.d[j]);
              best.gbar[j] = static_cast<double>(cand.gbar[j]);
            }
            best.z = static_cast<double>(cand.z);
            best.mu.assign(m, 0.0);
            for (int c = 0; c < k; ++c) best.mu[s[c]] += static_cast<double>(mu[c]);
            for (int j = 0; j < 3; ++j) best.at_bound[j] = (mask & (1 << j)) != 0;
          }
        }
        int pos = k - 1;
        while (pos >= 0 && s[pos] == m - k + pos) --pos;
        if (pos < 0) break;
        ++s[pos];
        for (int c = pos + 1; c < k; ++c) s[c] = s[c - 1] + 1;
      }
    }
  }
  return best;
}

}  // namespace

}  // namespace solver_test
