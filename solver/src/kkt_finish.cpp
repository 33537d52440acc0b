#include "kkt_finish.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dense.hpp"

namespace solver::detail {

namespace {
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr int kMaxSteps = 12;
constexpr int kTrialSteps = 2;          // Newton points a trial may take to come near a solution
constexpr double kPolishingStep = 1e-8;  // relative step size below which steps are polishing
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
  ulp_.resize(sn);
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

template <int kFixedN>
KktFinish::Evaluated KktFinish::measure(Problem& problem, const Box& box, const double* lambda,
                                        double epsfeas, double epsopt) {
  const int n = kFixedN > 0 ? kFixedN : n_;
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
    e.floor = gradient_rounding_floor(h_.data(), x_.data(), n, ulp_.data());
  }
  const double a = e.measures.cnorm / epsfeas;
  const double b = e.measures.snorm / epsfeas;
  const double g = e.measures.nlpsupn / (epsopt + e.floor);
  e.merit = (std::isnan(a) || std::isnan(b) || std::isnan(g))
                ? std::numeric_limits<double>::infinity()
                : std::max({a, b, g});
  return e;
}

template <int kFixedN>
KktFinish::Evaluated KktFinish::evaluate(Problem& problem, const Box& box, double epsfeas,
                                         double epsopt) {
  const int n = kFixedN > 0 ? kFixedN : n_;
  const int m = m_;
  const double* x = x_.data();
  f_ = problem.objective(x);
  for (int i = 0; i < m; ++i) c_[i] = problem.constraint(x, i);
  problem.objective_gradient(x, gf_.data());
  for (int i = 0; i < m; ++i)
    problem.constraint_gradient(x, i, jac_.data() + static_cast<long>(i) * n);
  hessian_valid_ = false;
  return measure<kFixedN>(problem, box, lam_.data(), epsfeas, epsopt);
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

// The age model's subproblems have 4 variables: with the size known at
// compile time the loops over the variables unroll; the arithmetic and its
// order are the same as for any other n.
FinishResult KktFinish::run(Problem& problem, const Box& box, const FinishTolerances& tolerances,
                            bool trial, const StartValues* start, double* x, double* lambda,
                            double& f, double* c) {
  n_ = problem.n();
  m_ = problem.m();
  equatn_ = problem.equatn();
  if (n_ == 4) return run_sized<4>(problem, box, tolerances, trial, start, x, lambda, f, c);
  return run_sized<0>(problem, box, tolerances, trial, start, x, lambda, f, c);
}

template <int kFixedN>
FinishResult KktFinish::run_sized(Problem& problem, const Box& box,
                                  const FinishTolerances& tolerances, bool trial,
                                  const StartValues* start, double* x, double* lambda, double& f,
                                  double* c) {
  const double epsfeas = tolerances.epsfeas;
  const double epsopt = tolerances.epsopt;
  const int n = kFixedN > 0 ? kFixedN : n_;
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
    current = measure<kFixedN>(problem, box, lam_.data(), epsfeas, epsopt);
  } else {
    current = evaluate<kFixedN>(problem, box, epsfeas, epsopt);
  }
  keep_best(current, f_);
  double previous_step = std::numeric_limits<double>::infinity();
  double previous_merit = std::numeric_limits<double>::infinity();
  for (int k = 0; k < kMaxSteps; ++k) {
    if (current.merit == 0.0) break;
    ensure_hessian(problem);
    if (!qp_step<kFixedN>(box)) break;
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
      const Evaluated alternative = measure<kFixedN>(problem, box, lamn_.data(), epsfeas, epsopt);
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
    current = evaluate<kFixedN>(problem, box, epsfeas, epsopt);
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
    std::copy(x_.begin(), x_.begin() + n, x);
    std::copy(lam_.begin(), lam_.begin() + m, lambda);
    std::copy(c_.begin(), c_.begin() + m, c);
    f = f_;
  } else if (have_best_ && meets_tolerances(best_.measures, epsfeas, epsopt, best_.floor)) {
    result.success = true;
    result.measures = best_.measures;
    std::copy(best_x_.begin(), best_x_.begin() + n, x);
    std::copy(best_lam_.begin(), best_lam_.begin() + m, lambda);
    std::copy(best_c_.begin(), best_c_.begin() + m, c);
    f = best_f_;
  } else {
    result.measures = best_.measures;
  }
  return result;
}

}  // namespace solver::detail
