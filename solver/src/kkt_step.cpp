// The step of the finishing phase: the convex QP at the current point and,
// on its active rows, the Newton step of the KKT system.
#include <algorithm>
#include <cmath>

#include "dense.hpp"
#include "kkt_finish.hpp"

namespace solver::detail {

namespace {
constexpr double kPivotTolerance = 1e-13;
constexpr int kAugmentationTries = 5;      // growths of rho_A by 100 before a shift
constexpr double kSignTolerance = 1e-8;    // relative, for multipliers of the active rows
constexpr double kFeasibilityTolerance = 1e-9;  // relative, for the inactive rows
// Bounds at or beyond this magnitude never bind a QP step (unless x is on
// them); rows for them would only carry huge right-hand sides.
constexpr double kFarBound = 1e20;
}  // namespace

template <int kFixedN>
bool KktFinish::qp_step(const Box& box) {
  const int n = kFixedN > 0 ? kFixedN : n_;
  const int m = m_;
  const double* x = x_.data();

  // The added curvature: rho_A sum a_i a_i^T over the constraints with
  // positive multipliers (and the equalities), and rho_A e_j e_j^T for the
  // variables on a bound that the Lagrangian gradient pushes against; both
  // vanish on the QP's solution when these stay active. rho_A starts at the
  // scale of H against that of the rows and grows until the matrix factors.
  double hmax = 0.0;
  for (int j = 0; j < n; ++j) hmax = std::max(hmax, std::fabs(h_[j * n + j]));
  double amax = 0.0;
  for (int i = 0; i < m; ++i) {
    if (!(equatn_[i] || lam_[i] > 0.0)) continue;
    const double* row = jac_.data() + static_cast<long>(i) * n;
    amax = std::max(amax, dot(row, row, n));
  }
  for (int j = 0; j < n; ++j) {
    const bool pushed = (x[j] == box.l[j] && gl_[j] > 0.0) || (x[j] == box.u[j] && gl_[j] < 0.0);
    bound_pushed_[j] = pushed ? 1 : 0;
    if (pushed) amax = std::max(amax, 1.0);
  }
  double rho_a = amax > 0.0 ? std::max(1.0, hmax) / amax : 0.0;
  if (!std::isfinite(rho_a)) return false;
  bool factored = false;
  for (int attempt = 0; attempt < kAugmentationTries && !factored; ++attempt) {
    std::copy(h_.begin(), h_.begin() + n * n, hq_.begin());
    std::copy(gf_.begin(), gf_.begin() + n, q_.begin());
    for (int i = 0; i < m; ++i) {
      if (!(equatn_[i] || lam_[i] > 0.0)) continue;
      const double* row = jac_.data() + static_cast<long>(i) * n;
      for (int r = 0; r < n; ++r) {
        q_[r] += (rho_a * c_[i]) * row[r];
        if (row[r] == 0.0) continue;
        const double a = rho_a * row[r];
        for (int k = 0; k < n; ++k) hq_[r * n + k] += a * row[k];
      }
    }
    for (int j = 0; j < n; ++j)
      if (bound_pushed_[j]) hq_[j * n + j] += rho_a;
    const bool last = attempt + 1 == kAugmentationTries || rho_a == 0.0;
    if (!last) {
      double scale = 0.0;
      for (int j = 0; j < n; ++j) scale = std::max(scale, std::fabs(hq_[j * n + j]));
      factored = cholesky(hq_.data(), 0.0, n, kPivotTolerance * scale, lq_.data());
      if (!factored) rho_a *= 100.0;
    } else {
      factored = cholesky_with_shift(hq_.data(), n, 0.0, kPivotTolerance, lq_.data()) >= 0.0;
      if (!factored) return false;
    }
  }
  rho_a_ = rho_a;

  // Rows: constraints in order (an equality as two opposite rows), then the
  // bounds that can bind.
  int rows = 0;
  auto add_row = [&](const double* a, double sign, double rhs, int code) {
    row_code_[rows] = code;
    double* r = rows_.data() + static_cast<long>(rows) * n;
    if (a != nullptr) {
      for (int j = 0; j < n; ++j) r[j] = sign * a[j];
    }
    rhs_[rows] = rhs;
    return rows++;
  };
  for (int i = 0; i < m; ++i) {
    const double* row = jac_.data() + static_cast<long>(i) * n;
    row_free_sign_[add_row(row, 1.0, -c_[i], i)] = equatn_[i] ? 1 : 0;
    if (equatn_[i]) row_free_sign_[add_row(row, -1.0, c_[i], m + i)] = 1;
  }
  for (int j = 0; j < n; ++j) {
    row_of_bound_lower_[j] = -1;
    row_of_bound_upper_[j] = -1;
    if (std::fabs(box.l[j]) < kFarBound || x[j] == box.l[j]) {
      const int r = add_row(nullptr, 0.0, x[j] - box.l[j], 2 * m + j);
      row_free_sign_[r] = 0;
      double* rr = rows_.data() + static_cast<long>(r) * n;
      for (int c = 0; c < n; ++c) rr[c] = c == j ? -1.0 : 0.0;
      row_of_bound_lower_[j] = r;
    }
    if (std::fabs(box.u[j]) < kFarBound || x[j] == box.u[j]) {
      const int r = add_row(nullptr, 0.0, box.u[j] - x[j], 2 * m + n + j);
      row_free_sign_[r] = 0;
      double* rr = rows_.data() + static_cast<long>(r) * n;
      for (int c = 0; c < n; ++c) rr[c] = c == j ? 1.0 : 0.0;
      row_of_bound_upper_[j] = r;
    }
  }
  // The previous step's active rows usually are this step's: when the
  // Newton step on them satisfies the QP's optimality conditions it is the
  // QP's solution, and the least-distance solve is skipped.
  bool solved = false;
  if (previous_active_count_ < 0) {
    // First step: the constraints with positive multipliers and the bounds
    // that the Lagrangian gradient pushes against.
    previous_active_count_ = 0;
    for (int i = 0; i < m; ++i)
      if (lam_[i] > 0.0 || (equatn_[i] && lam_[i] != 0.0))
        previous_active_code_[previous_active_count_++] = i;
    for (int j = 0; j < n; ++j) {
      if (!bound_pushed_[j]) continue;
      previous_active_code_[previous_active_count_++] =
          x[j] == box.l[j] ? 2 * m + j : 2 * m + n + j;
    }
  }
  if (previous_active_count_ > 0) {
    int found = 0;
    for (int r = 0; r < rows; ++r) {
      active_row_[r] = 0;
      for (int a = 0; a < previous_active_count_; ++a)
        if (previous_active_code_[a] == row_code_[r]) {
          active_row_[r] = 1;
          ++found;
        }
    }
    solved = found == previous_active_count_ &&
             (newton_on_active_rows<kFixedN>(rows, true) || newton_on_active_rows<kFixedN>(rows, false));
  }
  if (!solved) {
    if (!qp_.solve(lq_.data(), q_.data(), rows_.data(), rhs_.data(), n, rows, p_.data(),
                   mult_.data()))
      return false;
    for (int j = 0; j < n; ++j)
      if (!std::isfinite(p_[j])) return false;
    for (int r = 0; r < rows; ++r) active_row_[r] = mult_[r] > 0.0 ? 1 : 0;
    step_plain_ = false;
    if (!newton_on_active_rows<kFixedN>(rows, true)) newton_on_active_rows<kFixedN>(rows, false);
  }
  previous_active_count_ = 0;
  for (int r = 0; r < rows; ++r)
    if (active_row_[r]) previous_active_code_[previous_active_count_++] = row_code_[r];

  // New multipliers: the QP's, plus (when the step solved the QP with the
  // added curvature) the rho_A terms, which the QP's optimality condition
  // attributes to the constraints of A.
  int r = 0;
  for (int i = 0; i < m; ++i) {
    const double* row = jac_.data() + static_cast<long>(i) * n;
    const bool in_a = equatn_[i] || lam_[i] > 0.0;
    const double linearised = c_[i] + dot(row, p_.data(), n);
    double value = mult_[r++];
    if (equatn_[i]) value -= mult_[r++];
    if (in_a && !step_plain_) value += rho_a_ * linearised;
    lamn_[i] = equatn_[i] ? value : std::max(value, 0.0);
  }
  // New point, on the bounds exactly where the QP holds a bound active.
  for (int j = 0; j < n; ++j) {
    double v = std::clamp(x[j] + p_[j], box.l[j], box.u[j]);
    if (row_of_bound_lower_[j] >= 0 && active_row_[row_of_bound_lower_[j]]) v = box.l[j];
    if (row_of_bound_upper_[j] >= 0 && active_row_[row_of_bound_upper_[j]]) v = box.u[j];
    if (box.l[j] == box.u[j]) v = box.l[j];
    xn_[j] = v;
  }
  return true;
}

// The QP's p solves the least-distance problem, whose cancellation
// (p = L^-T (v - w), both of the size of H^-1 q) limits its accuracy near a
// degenerate vertex. The Newton step on the KKT system of the QP's active
// rows has no such cancellation and gives p = 0 exactly at a vertex that is
// already a solution; it replaces the QP's step when its multipliers have
// the signs the QP found and it keeps the inactive rows satisfied.
template <int kFixedN>
bool KktFinish::newton_on_active_rows(int rows, bool plain) {
  const int n = kFixedN > 0 ? kFixedN : n_;
  int k = 0;
  for (int r = 0; r < rows; ++r) {
    if (!active_row_[r]) continue;
    active_index_[k] = r;
    std::copy(rows_.data() + static_cast<long>(r) * n, rows_.data() + static_cast<long>(r + 1) * n,
              active_rows_.data() + static_cast<long>(k) * n);
    active_rhs_[k] = rhs_[r];
    ++k;
  }
  if (k == 0) return false;
  // Plain: the Hessian of the Lagrangian and grad f, which is the Newton
  // step of the KKT system of the active rows as it stands (the added
  // curvature of the QP belongs to the constraints with positive
  // multipliers before the step, not to the active rows after it); it needs
  // the reduced Hessian positive definite. Otherwise the QP's matrices.
  if (!equality_qp_.solve(plain ? h_.data() : hq_.data(), plain ? gf_.data() : q_.data(),
                          active_rows_.data(), active_rhs_.data(), n, k, pe_.data(),
                          multe_.data()))
    return false;
  double largest = 0.0;
  for (int a = 0; a < k; ++a) largest = std::max(largest, std::fabs(multe_[a]));
  for (int a = 0; a < k; ++a) {
    if (!std::isfinite(multe_[a])) return false;
    if (!row_free_sign_[active_index_[a]] && multe_[a] < -kSignTolerance * largest) return false;
  }
  for (int j = 0; j < n; ++j)
    if (!std::isfinite(pe_[j])) return false;
  // Rows found dependent were not imposed: they count as inactive, and
  // like those must hold as inequalities.
  for (int a = 0; a < k; ++a) imposed_row_[active_index_[a]] = equality_qp_.imposed(a) ? 1 : 0;
  for (int r = 0; r < rows; ++r) {
    if (active_row_[r] && imposed_row_[r]) continue;
    const double* a = rows_.data() + static_cast<long>(r) * n;
    double lhs = 0.0;
    double size = std::fabs(rhs_[r]);
    for (int j = 0; j < n; ++j) {
      lhs += a[j] * pe_[j];
      size += std::fabs(a[j] * pe_[j]);
    }
    if (lhs - rhs_[r] > kFeasibilityTolerance * size) return false;
  }
  std::copy(pe_.begin(), pe_.begin() + n, p_.begin());
  // active_index_ increases with r: one pass places the multipliers and
  // zeros the rest, without a separate fill.
  for (int r = 0, a = 0; r < rows; ++r) {
    if (a < k && active_index_[a] == r) {
      mult_[r] = multe_[a++];
      active_row_[r] = imposed_row_[r];
    } else {
      mult_[r] = 0.0;
    }
  }
  step_plain_ = plain;
  return true;
}

// The sizes run() dispatches on (kkt_finish.cpp).
template bool KktFinish::qp_step<4>(const Box& box);
template bool KktFinish::qp_step<0>(const Box& box);

}  // namespace solver::detail
