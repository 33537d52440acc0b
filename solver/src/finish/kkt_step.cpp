#include "finish/kkt_step.hpp"

#include <algorithm>
#include <cmath>

#include "linalg/dense.hpp"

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

void KktStep::reserve(int n, int m) {
  const auto sn = static_cast<std::size_t>(n);
  const auto sm = static_cast<std::size_t>(m);
  const auto rows = 2 * sm + 2 * sn;
  bound_pushed_.resize(sn);
  objective_.hessian.resize(sn * sn);
  objective_.factor.resize(sn * sn);
  objective_.linear.resize(sn);
  rows_.coefficients.resize(rows * sn);
  rows_.rhs.resize(rows);
  rows_.code.resize(rows);
  rows_.free_sign.resize(rows);
  rows_.active.resize(rows);
  rows_.lower_bound_row.resize(sn);
  rows_.upper_bound_row.resize(sn);
  solution_.step.resize(sn);
  solution_.multipliers.resize(rows);
  active_.row.resize(rows);
  active_.coefficients.resize(rows * sn);
  active_.rhs.resize(rows);
  active_.step.resize(sn);
  active_.multipliers.resize(rows);
  active_.imposed.resize(rows);
  qp_.reserve(n, static_cast<int>(rows));
  equality_qp_.reserve(n, static_cast<int>(rows));
  previous_active_code_.resize(rows);
  new_x_.resize(sn);
  new_lambda_.resize(sm);
}

bool KktStep::take(const StepPoint& at, const Box& box, int n, int m, const bool* equatn) {
  n_ = n;
  m_ = m;
  equatn_ = equatn;
  at_ = &at;
  return dispatch_size(n, [&](auto size) { return take_sized<decltype(size)::value>(at, box); });
}

template <int kFixedN>
bool KktStep::take_sized(const StepPoint& at, const Box& box) {
  const double rho_a = first_added_curvature<kFixedN>(at, box);
  if (!std::isfinite(rho_a)) return false;
  if (!factor_qp_objective<kFixedN>(at, rho_a)) return false;
  build_rows<kFixedN>(at, box);
  // The previous step's active rows usually are this step's: when the
  // Newton step on them satisfies the QP's optimality conditions it is the
  // QP's solution, and the least-distance solve is skipped.
  if (previous_active_count_ < 0) guess_active_set(at, box);
  if (!newton_on_previous_active_set<kFixedN>() && !solve_qp<kFixedN>()) return false;
  remember_active_set();
  new_multipliers<kFixedN>(at);
  new_point<kFixedN>(at, box);
  return true;
}

// The added curvature: rho_A sum a_i a_i^T over the constraints with
// positive multipliers (and the equalities), and rho_A e_j e_j^T for the
// variables on a bound that the Lagrangian gradient pushes against; both
// vanish on the QP's solution when these stay active. rho_A starts at the
// scale of H against that of the rows.
template <int kFixedN>
double KktStep::first_added_curvature(const StepPoint& at, const Box& box) {
  const int n = fixed_or<kFixedN>(n_);
  const double* x = at.x;
  double hmax = 0.0;
  for (int j = 0; j < n; ++j) hmax = std::max(hmax, std::fabs(at.hessian[j * n + j]));
  double amax = 0.0;
  for (int i = 0; i < m_; ++i) {
    if (!(equatn_[i] || at.lambda[i] > 0.0)) continue;
    const double* row = at.jacobian + static_cast<long>(i) * n;
    amax = std::max(amax, dot(row, row, n));
  }
  for (int j = 0; j < n; ++j) {
    const double g = at.lagrangian_gradient[j];
    const bool pushed = (x[j] == box.l[j] && g > 0.0) || (x[j] == box.u[j] && g < 0.0);
    bound_pushed_[j] = pushed ? 1 : 0;
    if (pushed) amax = std::max(amax, 1.0);
  }
  return amax > 0.0 ? std::max(1.0, hmax) / amax : 0.0;
}

// rho_A grows by 100 until the QP's Hessian factors; the last try shifts it.
template <int kFixedN>
bool KktStep::factor_qp_objective(const StepPoint& at, double rho_a) {
  const int n = fixed_or<kFixedN>(n_);
  for (int attempt = 0; attempt < kAugmentationTries; ++attempt) {
    assemble_qp_objective<kFixedN>(at, rho_a);
    objective_.rho_a = rho_a;
    const double* hq = objective_.hessian.data();
    const bool last = attempt + 1 == kAugmentationTries || rho_a == 0.0;
    if (last)
      return cholesky_with_shift(hq, n, 0.0, kPivotTolerance, objective_.factor.data()) >= 0.0;
    double scale = 0.0;
    for (int j = 0; j < n; ++j) scale = std::max(scale, std::fabs(hq[j * n + j]));
    if (cholesky_sized<kFixedN>(hq, 0.0, n, kPivotTolerance * scale, objective_.factor.data()))
      return true;
    rho_a *= 100.0;
  }
  return false;
}

template <int kFixedN>
void KktStep::assemble_qp_objective(const StepPoint& at, double rho_a) {
  const int n = fixed_or<kFixedN>(n_);
  double* hq = objective_.hessian.data();
  double* q = objective_.linear.data();
  std::copy(at.hessian, at.hessian + n * n, hq);
  std::copy(at.objective_gradient, at.objective_gradient + n, q);
  for (int i = 0; i < m_; ++i) {
    if (!(equatn_[i] || at.lambda[i] > 0.0)) continue;
    const double* row = at.jacobian + static_cast<long>(i) * n;
    for (int r = 0; r < n; ++r) {
      q[r] += (rho_a * at.c[i]) * row[r];
      if (row[r] == 0.0) continue;
      const double a = rho_a * row[r];
      for (int k = 0; k < n; ++k) hq[r * n + k] += a * row[k];
    }
  }
  for (int j = 0; j < n; ++j)
    if (bound_pushed_[j]) hq[j * n + j] += rho_a;
}

template <int kFixedN>
void KktStep::build_rows(const StepPoint& at, const Box& box) {
  const int n = fixed_or<kFixedN>(n_);
  const int m = m_;
  const double* x = at.x;
  int count = 0;
  // Row `count`: coefficients a, or -a (negated), or (a null) the unit row
  // of `sign` at `unit`.
  auto add_row = [&](const double* a, double sign, int unit, double rhs, int code, bool free) {
    double* r = rows_.coefficients.data() + static_cast<long>(count) * n;
    if (a == nullptr) {
      for (int j = 0; j < n; ++j) r[j] = 0.0;
      r[unit] = sign;
    } else if (sign > 0.0) {
      for (int j = 0; j < n; ++j) r[j] = a[j];
    } else {
      for (int j = 0; j < n; ++j) r[j] = -a[j];
    }
    rows_.rhs[count] = rhs;
    rows_.code[count] = code;
    rows_.free_sign[count] = free ? 1 : 0;
    return count++;
  };
  for (int i = 0; i < m; ++i) {
    const double* row = at.jacobian + static_cast<long>(i) * n;
    add_row(row, 1.0, -1, -at.c[i], i, equatn_[i]);
    if (equatn_[i]) add_row(row, -1.0, -1, at.c[i], m + i, true);
  }
  for (int j = 0; j < n; ++j) {
    rows_.lower_bound_row[j] = -1;
    rows_.upper_bound_row[j] = -1;
    if (std::fabs(box.l[j]) < kFarBound || x[j] == box.l[j])
      rows_.lower_bound_row[j] = add_row(nullptr, -1.0, j, x[j] - box.l[j], 2 * m + j, false);
    if (std::fabs(box.u[j]) < kFarBound || x[j] == box.u[j])
      rows_.upper_bound_row[j] = add_row(nullptr, 1.0, j, box.u[j] - x[j], 2 * m + n + j, false);
  }
  rows_.count = count;
}

// First step: the constraints with positive multipliers and the bounds that
// the Lagrangian gradient pushes against.
void KktStep::guess_active_set(const StepPoint& at, const Box& box) {
  previous_active_count_ = 0;
  for (int i = 0; i < m_; ++i)
    if (at.lambda[i] > 0.0 || (equatn_[i] && at.lambda[i] != 0.0))
      previous_active_code_[previous_active_count_++] = i;
  for (int j = 0; j < n_; ++j) {
    if (!bound_pushed_[j]) continue;
    previous_active_code_[previous_active_count_++] =
        at.x[j] == box.l[j] ? 2 * m_ + j : 2 * m_ + n_ + j;
  }
}

template <int kFixedN>
bool KktStep::newton_on_previous_active_set() {
  if (previous_active_count_ <= 0) return false;
  int found = 0;
  for (int r = 0; r < rows_.count; ++r) {
    rows_.active[r] = 0;
    for (int a = 0; a < previous_active_count_; ++a)
      if (previous_active_code_[a] == rows_.code[r]) {
        rows_.active[r] = 1;
        ++found;
      }
  }
  return found == previous_active_count_ &&
         (newton_on_active_rows<kFixedN>(true) || newton_on_active_rows<kFixedN>(false));
}

// The QP by its least-distance solve; the Newton step on its active rows
// then replaces its step where it can.
template <int kFixedN>
bool KktStep::solve_qp() {
  const int n = fixed_or<kFixedN>(n_);
  double* p = solution_.step.data();
  double* mult = solution_.multipliers.data();
  if (!qp_.solve(objective_.factor.data(), objective_.linear.data(), rows_.coefficients.data(),
                 rows_.rhs.data(), n, rows_.count, p, mult))
    return false;
  for (int j = 0; j < n; ++j)
    if (!std::isfinite(p[j])) return false;
  for (int r = 0; r < rows_.count; ++r) rows_.active[r] = mult[r] > 0.0 ? 1 : 0;
  solution_.plain = false;
  if (!newton_on_active_rows<kFixedN>(true)) newton_on_active_rows<kFixedN>(false);
  return true;
}

void KktStep::remember_active_set() {
  previous_active_count_ = 0;
  for (int r = 0; r < rows_.count; ++r)
    if (rows_.active[r]) previous_active_code_[previous_active_count_++] = rows_.code[r];
}

// The QP's multipliers, plus (when the step solved the QP with the added
// curvature) the rho_A terms, which the QP's optimality condition
// attributes to the constraints of A.
template <int kFixedN>
void KktStep::new_multipliers(const StepPoint& at) {
  const int n = fixed_or<kFixedN>(n_);
  const double* mult = solution_.multipliers.data();
  int r = 0;
  for (int i = 0; i < m_; ++i) {
    const double* row = at.jacobian + static_cast<long>(i) * n;
    const bool in_a = equatn_[i] || at.lambda[i] > 0.0;
    const double linearised = at.c[i] + dot(row, solution_.step.data(), n);
    double value = mult[r++];
    if (equatn_[i]) value -= mult[r++];
    if (in_a && !solution_.plain) value += objective_.rho_a * linearised;
    new_lambda_[i] = equatn_[i] ? value : std::max(value, 0.0);
  }
}

template <int kFixedN>
void KktStep::new_point(const StepPoint& at, const Box& box) {
  const int n = fixed_or<kFixedN>(n_);
  for (int j = 0; j < n; ++j) {
    double v = std::clamp(at.x[j] + solution_.step[j], box.l[j], box.u[j]);
    const int lower = rows_.lower_bound_row[j];
    const int upper = rows_.upper_bound_row[j];
    if (lower >= 0 && rows_.active[lower]) v = box.l[j];
    if (upper >= 0 && rows_.active[upper]) v = box.u[j];
    if (box.l[j] == box.u[j]) v = box.l[j];
    new_x_[j] = v;
  }
}

// The QP's p solves the least-distance problem, whose cancellation
// (p = L^-T (v - w), both of the size of H^-1 q) limits its accuracy near a
// degenerate vertex. The Newton step on the KKT system of the QP's active
// rows has no such cancellation and gives p = 0 exactly at a vertex that is
// already a solution; it replaces the QP's step when its multipliers have
// the signs the QP found and it keeps the inactive rows satisfied.
//
// Plain: the Hessian of the Lagrangian and grad f, which is the Newton
// step of the KKT system of the active rows as it stands (the added
// curvature of the QP belongs to the constraints with positive multipliers
// before the step, not to the active rows after it); it needs the reduced
// Hessian positive definite. Otherwise the QP's matrices.
template <int kFixedN>
bool KktStep::newton_on_active_rows(bool plain) {
  const int n = fixed_or<kFixedN>(n_);
  const int k = gather_active_rows<kFixedN>();
  if (k == 0) return false;
  const double* hessian = plain ? at_->hessian : objective_.hessian.data();
  const double* linear = plain ? at_->objective_gradient : objective_.linear.data();
  if (!equality_qp_.solve(hessian, linear, active_.coefficients.data(), active_.rhs.data(), n, k,
                          active_.step.data(), active_.multipliers.data()))
    return false;
  double largest = 0.0;
  for (int a = 0; a < k; ++a) largest = std::max(largest, std::fabs(active_.multipliers[a]));
  for (int a = 0; a < k; ++a) {
    const double mult = active_.multipliers[a];
    if (!std::isfinite(mult)) return false;
    if (!rows_.free_sign[active_.row[a]] && mult < -kSignTolerance * largest) return false;
  }
  for (int j = 0; j < n; ++j)
    if (!std::isfinite(active_.step[j])) return false;
  // Rows found dependent were not imposed: they count as inactive, and
  // like those must hold as inequalities.
  for (int a = 0; a < k; ++a) active_.imposed[active_.row[a]] = equality_qp_.imposed(a) ? 1 : 0;
  if (!inactive_rows_hold<kFixedN>()) return false;
  std::copy(active_.step.begin(), active_.step.begin() + n, solution_.step.begin());
  // active_.row increases with r: one pass places the multipliers and
  // zeros the rest, without a separate fill.
  for (int r = 0, a = 0; r < rows_.count; ++r) {
    if (a < k && active_.row[a] == r) {
      solution_.multipliers[r] = active_.multipliers[a++];
      rows_.active[r] = active_.imposed[r];
    } else {
      solution_.multipliers[r] = 0.0;
    }
  }
  solution_.plain = plain;
  return true;
}

template <int kFixedN>
int KktStep::gather_active_rows() {
  const int n = fixed_or<kFixedN>(n_);
  int k = 0;
  for (int r = 0; r < rows_.count; ++r) {
    if (!rows_.active[r]) continue;
    active_.row[k] = r;
    const double* row = rows_.coefficients.data() + static_cast<long>(r) * n;
    std::copy(row, row + n, active_.coefficients.data() + static_cast<long>(k) * n);
    active_.rhs[k] = rows_.rhs[r];
    ++k;
  }
  return k;
}

// Every row that the step does not impose holds as an inequality, to a
// tolerance relative to the sizes of its terms.
template <int kFixedN>
bool KktStep::inactive_rows_hold() const {
  const int n = fixed_or<kFixedN>(n_);
  const double* p = active_.step.data();
  for (int r = 0; r < rows_.count; ++r) {
    if (rows_.active[r] && active_.imposed[r]) continue;
    const double* a = rows_.coefficients.data() + static_cast<long>(r) * n;
    double lhs = 0.0;
    double size = std::fabs(rows_.rhs[r]);
    for (int j = 0; j < n; ++j) {
      lhs += a[j] * p[j];
      size += std::fabs(a[j] * p[j]);
    }
    if (lhs - rows_.rhs[r] > kFeasibilityTolerance * size) return false;
  }
  return true;
}

}  // namespace solver::detail
