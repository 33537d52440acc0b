#include "kkt_finish.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dense.hpp"

namespace solver::detail {

namespace {
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr int kMaxSteps = 12;
constexpr int kTrialSteps = 2;
constexpr double kPolishingStep = 1e-8;  // relative step size below which steps are polishing  // Newton points a trial may take to come near a solution
constexpr double kPivotTolerance = 1e-13;
constexpr int kAugmentationTries = 5;
constexpr double kSignTolerance = 1e-8;
constexpr double kFeasibilityTolerance = 1e-9;
// Bounds at or beyond this magnitude never bind a QP step (unless x is on
// them); rows for them would only carry huge right-hand sides.
constexpr double kFarBound = 1e20;
}  // namespace

void KktFinish::reserve(int n, int m) {
  const auto sn = static_cast<std::size_t>(n);
  const auto sm = static_cast<std::size_t>(m);
  const auto rows = 2 * sm + 2 * sn;
  qp_.reserve(n, static_cast<int>(rows));
  x_.resize(sn);
  lam_.resize(sm);
  c_.resize(sm);
  gf_.resize(sn);
  jac_.resize(sm * sn);
  h_.resize(sn * sn);
  gl_.resize(sn);
  hq_.resize(sn * sn);
  lq_.resize(sn * sn);
  q_.resize(sn);
  rows_.resize(rows * sn);
  rhs_.resize(rows);
  mult_.resize(rows);
  p_.resize(sn);
  xn_.resize(sn);
  lamn_.resize(sm);
  row_of_bound_lower_.resize(sn);
  row_of_bound_upper_.resize(sn);
  bound_pushed_.resize(sn);
  previous_move_.resize(sn);
  older_move_.resize(sn);
  equality_qp_.reserve(n, static_cast<int>(rows));
  active_row_.resize(rows);
  row_free_sign_.resize(rows);
  active_index_.resize(rows);
  active_rows_.resize(rows * sn);
  active_rhs_.resize(rows);
  pe_.resize(sn);
  multe_.resize(rows);
  row_code_.resize(rows);
  imposed_row_.resize(rows);
  previous_active_code_.resize(rows);
  best_x_.resize(sn);
  best_lam_.resize(sm);
  best_c_.resize(sm);
}

KktFinish::Evaluated KktFinish::measure(Problem& problem, const Box& box, const double* lambda,
                                        double epsfeas, double epsopt) {
  const int n = n_;
  const int m = m_;
  // Lagrangian gradient: grad f, then lambda_i grad c_i for i = 1..m.
  std::copy(gf_.begin(), gf_.begin() + n, gl_.begin());
  for (int i = 0; i < m; ++i) {
    if (lambda[i] == 0.0) continue;
    const double* row = jac_.data() + static_cast<long>(i) * n;
    for (int j = 0; j < n; ++j) gl_[j] += lambda[i] * row[j];
  }
  Evaluated e;
  e.measures.cnorm = infeasibility(c_.data(), equatn_, m);
  e.measures.snorm = complementarity(c_.data(), lambda, equatn_, m);
  e.measures.nlpsupn = projected_gradient_norm(x_.data(), gl_.data(), box, n);
  // Only needed, and only worth its cost, when epsopt is missed.
  if (e.measures.nlpsupn > epsopt) {
    ensure_hessian(problem);
    e.floor = gradient_rounding_floor(h_.data(), x_.data(), n);
  }
  const double a = e.measures.cnorm / epsfeas;
  const double b = e.measures.snorm / epsfeas;
  const double g = e.measures.nlpsupn / (epsopt + e.floor);
  e.merit = (std::isnan(a) || std::isnan(b) || std::isnan(g))
                ? std::numeric_limits<double>::infinity()
                : std::max({a, b, g});
  return e;
}

KktFinish::Evaluated KktFinish::evaluate(Problem& problem, const Box& box, double epsfeas,
                                         double epsopt) {
  const int n = n_;
  const int m = m_;
  const double* x = x_.data();
  f_ = problem.objective(x);
  for (int i = 0; i < m; ++i) c_[i] = problem.constraint(x, i);
  problem.objective_gradient(x, gf_.data());
  for (int i = 0; i < m; ++i)
    problem.constraint_gradient(x, i, jac_.data() + static_cast<long>(i) * n);
  hessian_valid_ = false;
  return measure(problem, box, lam_.data(), epsfeas, epsopt);
}

// Hessian of the Lagrangian at x_ with the multipliers lam_, evaluated only
// when a QP step or the rounding floor needs it.
void KktFinish::ensure_hessian(Problem& problem) {
  if (hessian_valid_) return;
  const int n = n_;
  const double* x = x_.data();
  std::fill(h_.begin(), h_.begin() + n * n, 0.0);
  problem.add_objective_hessian(x, 1.0, h_.data());
  for (int i = 0; i < m_; ++i) problem.add_constraint_hessian(x, i, lam_[i], h_.data());
  hessian_valid_ = true;
}

void KktFinish::keep_best(const Evaluated& e, double f) {
  if (have_best_ && !(e.merit < best_.merit)) return;
  have_best_ = true;
  best_ = e;
  best_f_ = f;
  std::copy(x_.begin(), x_.begin() + n_, best_x_.begin());
  std::copy(lam_.begin(), lam_.begin() + m_, best_lam_.begin());
  std::copy(c_.begin(), c_.begin() + m_, best_c_.begin());
}

bool KktFinish::qp_step(const Box& box) {
  const int n = n_;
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
      std::fill(rr, rr + n, 0.0);
      rr[j] = -1.0;
      row_of_bound_lower_[j] = r;
    }
    if (std::fabs(box.u[j]) < kFarBound || x[j] == box.u[j]) {
      const int r = add_row(nullptr, 0.0, box.u[j] - x[j], 2 * m + n + j);
      row_free_sign_[r] = 0;
      double* rr = rows_.data() + static_cast<long>(r) * n;
      std::fill(rr, rr + n, 0.0);
      rr[j] = 1.0;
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
    std::fill(active_row_.begin(), active_row_.begin() + rows, 0);
    int found = 0;
    for (int r = 0; r < rows; ++r) {
      for (int a = 0; a < previous_active_count_; ++a)
        if (previous_active_code_[a] == row_code_[r]) {
          active_row_[r] = 1;
          ++found;
        }
    }
    solved = found == previous_active_count_ &&
             (newton_on_active_rows(rows, true) || newton_on_active_rows(rows, false));
  }
  if (!solved) {
    if (!qp_.solve(lq_.data(), q_.data(), rows_.data(), rhs_.data(), n, rows, p_.data(),
                   mult_.data()))
      return false;
    for (int j = 0; j < n; ++j)
      if (!std::isfinite(p_[j])) return false;
    for (int r = 0; r < rows; ++r) active_row_[r] = mult_[r] > 0.0 ? 1 : 0;
    step_plain_ = false;
    if (!newton_on_active_rows(rows, true)) newton_on_active_rows(rows, false);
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
bool KktFinish::newton_on_active_rows(int rows, bool plain) {
  const int n = n_;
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
  std::fill(mult_.begin(), mult_.begin() + rows, 0.0);
  for (int a = 0; a < k; ++a) mult_[active_index_[a]] = multe_[a];
  for (int r = 0; r < rows; ++r) active_row_[r] = active_row_[r] && imposed_row_[r];
  step_plain_ = plain;
  return true;
}

FinishResult KktFinish::run(Problem& problem, const Box& box, const FinishTolerances& tolerances,
                            bool trial, const StartValues* start, double* x, double* lambda,
                            double& f, double* c) {
  const double epsfeas = tolerances.epsfeas;
  const double epsopt = tolerances.epsopt;
  n_ = problem.n();
  m_ = problem.m();
  equatn_ = problem.equatn();
  const int n = n_;
  const int m = m_;
  std::copy(x, x + n, x_.begin());
  for (int i = 0; i < m; ++i) lam_[i] = equatn_[i] ? lambda[i] : std::max(lambda[i], 0.0);
  have_best_ = false;
  previous_active_count_ = -1;  // first step: guess from the multipliers

  FinishResult result;
  Evaluated current;
  if (start != nullptr) {
    f_ = start->f;
    std::copy(start->c, start->c + m, c_.begin());
    std::copy(start->objective_gradient, start->objective_gradient + n, gf_.begin());
    std::copy(start->jacobian, start->jacobian + static_cast<long>(m) * n, jac_.begin());
    hessian_valid_ = false;
    current = measure(problem, box, lam_.data(), epsfeas, epsopt);
  } else {
    current = evaluate(problem, box, epsfeas, epsopt);
  }
  keep_best(current, f_);
  double previous_step = std::numeric_limits<double>::infinity();
  double previous_merit = std::numeric_limits<double>::infinity();
  for (int k = 0; k < kMaxSteps; ++k) {
    if (current.merit == 0.0) break;
    ensure_hessian(problem);
    if (!qp_step(box)) break;
    // Negligible: every component moves by at most a few units in its last
    // place, or by a few units in the last place of its previous move (a
    // component converging to 0 shrinks its moves by rounding each step).
    double step = 0.0;
    bool negligible = true;
    for (int j = 0; j < n; ++j) {
      const double dj = std::fabs(xn_[j] - x_[j]);
      step = std::max(step, dj);
      const bool small = dj <= 4.0 * kEps * std::fabs(x_[j]) ||
                         (k >= 1 && dj <= 4.0 * kEps * previous_move_[j]);
      negligible = negligible && small;
    }
    if (negligible) {
      // Same point to rounding; the new multipliers may still measure better.
      const Evaluated alternative = measure(problem, box, lamn_.data(), epsfeas, epsopt);
      if (alternative.merit < current.merit) {
        std::copy(lamn_.begin(), lamn_.begin() + m, lam_.begin());
        current = alternative;
        keep_best(current, f_);
      }
      break;
    }
    // Steps that stop shrinking end the phase. So do small steps (relative
    // to x) that no longer shrink like Newton's, with measures that no
    // longer fall like Newton's: that is the rounding floor. Far from the
    // solution a Newton step on quadratic constraints may shrink little.
    double relative_step = 0.0;
    for (int j = 0; j < n; ++j) {
      const double scale = std::fabs(x_[j]) + kEps * sup_norm(x_.data(), n);
      if (scale > 0.0) relative_step = std::max(relative_step, std::fabs(xn_[j] - x_[j]) / scale);
    }
    if (k >= 1 && (step >= previous_step ||
                   (relative_step <= kPolishingStep && step > 0.25 * previous_step &&
                    !(current.merit < 0.25 * previous_merit))))
      break;
    previous_step = step;
    previous_merit = current.merit;
    for (int j = 0; j < n; ++j) previous_move_[j] = std::fabs(xn_[j] - x_[j]);
    std::copy(xn_.begin(), xn_.begin() + n, x_.begin());
    std::copy(lamn_.begin(), lamn_.begin() + m, lam_.begin());
    current = evaluate(problem, box, epsfeas, epsopt);
    ++result.iterations;
    keep_best(current, f_);
    if (trial && k + 1 == kTrialSteps &&
        !(current.measures.cnorm <= tolerances.efacc && current.measures.nlpsupn <= tolerances.eoacc))
      return result;  // the trial's Newton points are not near a solution: leave them
    // The next step predicted from the last two (geometrically, which covers
    // linear and quadratic convergence) is negligible: this point is final.
    if (k >= 1) {
      bool next_negligible = true;
      for (int j = 0; j < n && next_negligible; ++j) {
        const double move = previous_move_[j];
        const double predicted = move == 0.0 ? 0.0 : move * (move / older_move_[j]);
        next_negligible = predicted <= 4.0 * kEps * std::fabs(x_[j]);
      }
      if (next_negligible) break;
    }
    std::copy(previous_move_.begin(), previous_move_.begin() + n, older_move_.begin());
  }

  // The last point is the most polished; the best-measured one is the
  // fallback when the last misses the tolerances.
  if (meets_tolerances(current.measures, epsfeas, epsopt, current.floor)) {
    result.success = true;
    result.measures = current.measures;
    result.rounding_floor = current.floor;
    std::copy(x_.begin(), x_.begin() + n, x);
    std::copy(lam_.begin(), lam_.begin() + m, lambda);
    std::copy(c_.begin(), c_.begin() + m, c);
    f = f_;
  } else if (have_best_ && meets_tolerances(best_.measures, epsfeas, epsopt, best_.floor)) {
    result.success = true;
    result.measures = best_.measures;
    result.rounding_floor = best_.floor;
    std::copy(best_x_.begin(), best_x_.begin() + n, x);
    std::copy(best_lam_.begin(), best_lam_.begin() + m, lambda);
    std::copy(best_c_.begin(), best_c_.begin() + m, c);
    f = best_f_;
  } else {
    result.measures = best_.measures;
    result.rounding_floor = best_.floor;
  }
  return result;
}

}  // namespace solver::detail
