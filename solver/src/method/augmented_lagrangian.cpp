#include "method/augmented_lagrangian.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "method/penalty_function.hpp"
#include "method/scaling.hpp"

namespace solver::detail {

namespace {

constexpr int kMaxOuter = 50;
constexpr int kMaxInner = 100;
constexpr double kMaxPenalty = 1e20;
constexpr double kPenaltyGrowth = 10.0;
constexpr double kEnoughDecrease = 0.5;  // of the feasibility-complementarity measure
constexpr double kFinishGateDecrease = 0.1;

// 10 max(1, |f|) / max(1, infeasibility^2 / 2), within [1e-8, 1e8].
double initial_penalty(double f, const double* c, const bool* equatn, int m) {
  double sum = 0.0;
  for (int i = 0; i < m; ++i) {
    const double v = equatn[i] ? c[i] : std::max(c[i], 0.0);
    sum += v * v;
  }
  const double rho = 10.0 * std::max(1.0, std::fabs(f)) / std::max(1.0, 0.5 * sum);
  return std::clamp(rho, 1e-8, 1e8);
}

// v * 0 is +-0 for a finite v and NaN otherwise, so the sum of those
// products tells without a branch per value.
bool all_finite(const double* v, long count) {
  double zero_if_finite = 0.0;
  for (long k = 0; k < count; ++k) zero_if_finite += v[k] * 0.0;
  return zero_if_finite == 0.0;
}

bool near_solution(const KktMeasures& k, const Settings& s) {
  return k.cnorm <= s.efacc && k.nlpsupn <= s.eoacc;
}

// The largest measure relative to its tolerance, for multipliers at one
// point (so cnorm is the same for all); NaN counts as infinite.
double multiplier_merit(const KktMeasures& k, const Settings& s) {
  const double merit = std::max(k.snorm / s.epsfeas, k.nlpsupn / s.epsopt);
  return std::isnan(merit) ? std::numeric_limits<double>::infinity() : merit;
}

}  // namespace

AugmentedLagrangian::AugmentedLagrangian(WorkspaceBuffers& workspace, const Settings& settings,
                                         const Box& box, const Report& report,
                                         IterationCounts& counts)
    : w_(workspace),
      settings_(settings),
      box_(box),
      report_(report),
      counts_(counts),
      finish_tolerances_{settings.epsfeas, settings.epsopt, settings.efacc, settings.eoacc},
      n_(workspace.problem.n()),
      m_(workspace.problem.m()),
      equatn_(workspace.problem.equatn()) {}

MethodResult AugmentedLagrangian::run() {
  try {
    return run_from_start();
  } catch (const EvaluationFailure& failure) {
    measures_.cnorm = infeasibility(w_.current.c.data(), equatn_, m_);
    return ending(failure.inform);
  }
}

MethodResult AugmentedLagrangian::run_from_start() {
  if (!evaluate_start()) {
    measures_.cnorm = infeasibility(w_.current.c.data(), equatn_, m_);
    return ending(kEvaluationFailed);
  }
  scale_problem();
  choose_start_multipliers();
  // A start near a KKT point goes straight to the finishing phase; any
  // other start tries two Newton steps first and keeps the phase only if
  // they land near one (a warm start from the solution of a nearby problem
  // does; steps that do not cost two evaluations).
  FinishResult start_finish;
  if (finish(true, !near_solution(measures_, settings_), start_finish)) {
    measures_ = start_finish.measures;
    return ending(kSolved);
  }
  return outer_iterations();
}

// Values and first derivatives at the start; false when one is not finite.
bool AugmentedLagrangian::evaluate_start() {
  Iterate& current = w_.current;
  current.evaluate_values(w_.problem);
  w_.derivatives.evaluate(w_.problem, current.x.data());
  return std::isfinite(current.f) && all_finite(current.c.data(), m_) &&
         all_finite(w_.derivatives.objective_gradient.data(), n_) &&
         all_finite(w_.derivatives.jacobian.data(), static_cast<long>(m_) * n_);
}

// The tolerances apply to the scaled problem. Where every factor is 1
// scaling is inhibited and the values at hand stand as they are.
void AugmentedLagrangian::scale_problem() {
  const ScaleFactors factors =
      scale_factors(w_.derivatives, n_, m_, w_.constraint_scale.data());
  if (factors.inhibited) return;
  w_.problem.set_scaling(factors.objective, w_.constraint_scale.data());
  scale_start_values(factors.objective, w_.constraint_scale.data(), n_, m_, w_.current,
                     w_.derivatives);
  for (int i = 0; i < m_; ++i)
    w_.current.lambda[i] =
        safeguarded_multiplier(w_.current.lambda[i] * (factors.objective / w_.constraint_scale[i]),
                               equatn_[i]);
  w_.scaling = factors;
}

// The passed multipliers are the method's first estimate whatever happens.
// For the finishing phase (whose Newton steps take their curvature from the
// multipliers) they stay too when there are any, unless only the
// least-squares ones make the start near a solution; zero multipliers (a
// cold start) give way to the least-squares ones.
void AugmentedLagrangian::choose_start_multipliers() {
  Iterate& current = w_.current;
  measures_ = measures_with(current.lambda.data());
  estimate_multipliers(settings_.efacc);
  const KktMeasures with_estimate = measures_with(w_.lambda_hat.data());
  std::copy(current.lambda.begin(), current.lambda.begin() + m_, w_.lambda_bar.begin());
  bool passed_any = false;
  for (int i = 0; i < m_; ++i) passed_any = passed_any || current.lambda[i] != 0.0;
  const bool estimate_only_near =
      near_solution(with_estimate, settings_) && !near_solution(measures_, settings_);
  if (!passed_any || estimate_only_near) {
    measures_ = with_estimate;
    std::copy(w_.lambda_hat.begin(), w_.lambda_hat.begin() + m_, current.lambda.begin());
  }
}

// The finishing phase from the current iterate, which it replaces on
// success.
bool AugmentedLagrangian::finish(bool from_start, bool trial, FinishResult& result) {
  result = w_.finish.run(w_.problem, box_, finish_tolerances_, trial,
                         from_start ? &w_.derivatives : nullptr, w_.current);
  counts_.newton += result.iterations;
  report_.finish(from_start ? (trial ? "trial" : "start") : "outer", result.success,
                 result.iterations, result.measures);
  return result.success;
}

MethodResult AugmentedLagrangian::outer_iterations() {
  in_outer_iterations_ = true;
  Iterate& current = w_.current;
  rho_ = initial_penalty(current.f, current.c.data(), equatn_, m_);
  // Right at the start the inequalities' multipliers are often 0 and the
  // constraints exactly active: the augmented Lagrangian then has no
  // constraint curvature at x although it has some one step away. The
  // first subproblem takes that curvature with least-squares weights.
  curvature_floor_ = w_.lambda_hat.data();
  inner_tolerance_ = std::max(settings_.epsopt, settings_.eoacc);
  previous_infeasibility_ = std::numeric_limits<double>::infinity();
  double finish_gate = std::numeric_limits<double>::infinity();
  for (int k = 1; k <= kMaxOuter; ++k) {
    const InnerResult inner = w_.inner.minimise(
        w_.problem, box_, PenaltyState{w_.lambda_bar.data(), rho_, curvature_floor_},
        inner_tolerance_, kMaxInner, current.x.data(), current.f, current.c.data());
    record_subproblem(k, inner.iterations, inner.pgnorm);
    const bool converged = solved_here();
    const double progress = std::max(measures_.cnorm, measures_.nlpsupn);
    if ((converged || near_solution(measures_, settings_)) && progress <= finish_gate) {
      FinishResult outer_finish;
      if (finish(false, false, outer_finish)) {
        measures_ = outer_finish.measures;
        return ending(kSolved);
      }
      finish_gate = kFinishGateDecrease * progress;
    }
    if (converged) return ending(kSolved);
    if (infeasible_stationary()) return ending(kInfeasibleStationary);
    update_penalty(k);
    const double* mu = w_.inner.multipliers();
    for (int i = 0; i < m_; ++i) w_.lambda_bar[i] = safeguarded_multiplier(mu[i], equatn_[i]);
    curvature_floor_ = nullptr;
    inner_tolerance_ = std::max(settings_.epsopt, 0.1 * inner_tolerance_);
  }
  return ending(kIterationLimit);
}

// Whether the current iterate meets the tolerances. A feasible point whose
// first-order multipliers miss them may be a solution with other
// multipliers (the penalty's estimates lag where the constraints' curvature
// is large against their gradients), and where rounding of x alone moves the
// Lagrangian gradient by more than epsopt, nlpsupn is allowed that rounding
// effect, as in the finishing phase. Only subproblems solved to epsopt are
// worth that look: before, nlpsupn misses epsopt by the looser inner
// tolerance.
bool AugmentedLagrangian::solved_here() {
  const double epsfeas = settings_.epsfeas;
  const double epsopt = settings_.epsopt;
  if (meets_tolerances(measures_, epsfeas, epsopt, 0.0)) return true;
  if (!(measures_.cnorm <= epsfeas) || !(inner_tolerance_ <= epsopt)) return false;
  adopt_least_squares_multipliers();
  return meets_tolerances(measures_, epsfeas, epsopt, 0.0) ||
         (measures_.snorm <= epsfeas &&
          meets_tolerances(measures_, epsfeas, epsopt, rounding_floor()));
}

// The subproblem's first-order multipliers become the iterate's.
void AugmentedLagrangian::record_subproblem(int k, int inner_iterations, double pgnorm) {
  counts_.outer = k;
  counts_.inner += inner_iterations;
  const double* mu = w_.inner.multipliers();
  std::copy(mu, mu + m_, w_.current.lambda.begin());
  measures_.cnorm = infeasibility(w_.current.c.data(), equatn_, m_);
  measures_.snorm = complementarity(w_.current.c.data(), mu, equatn_, m_);
  measures_.nlpsupn = pgnorm;
  report_.outer_iteration(k, rho_, measures_, inner_iterations);
}

// Above efstain, a point where the projected gradient of the infeasibility
// 0.5 sum h_i^2 + 0.5 sum max(c_i, 0)^2 is within eostain ends the solve.
// Every term with a nonzero weight is in the penalty, so its gradient row
// is at hand.
bool AugmentedLagrangian::infeasible_stationary() const {
  if (!(measures_.cnorm > settings_.efstain)) return false;
  const double* c = w_.current.c.data();
  double* gl = w_.gradient.data();
  std::fill(gl, gl + n_, 0.0);
  const char* in_penalty = w_.inner.in_penalty();
  for (int i = 0; i < m_; ++i) {
    const double v = equatn_[i] ? c[i] : std::max(c[i], 0.0);
    if (v == 0.0 || !in_penalty[i]) continue;
    const double* row = w_.inner.jacobian() + static_cast<long>(i) * n_;
    for (int j = 0; j < n_; ++j) gl[j] += v * row[j];
  }
  return projected_gradient_norm(w_.current.x.data(), gl, box_, n_) <= settings_.eostain;
}

// The penalty grows when the feasibility-complementarity measure has not
// fallen enough.
void AugmentedLagrangian::update_penalty(int k) {
  const double* c = w_.current.c.data();
  double v = 0.0;
  for (int i = 0; i < m_; ++i) {
    const double vi =
        equatn_[i] ? std::fabs(c[i]) : std::fabs(std::min(-c[i], w_.lambda_bar[i] / rho_));
    v = std::max(v, vi);
  }
  if (k > 1 && !(v <= kEnoughDecrease * previous_infeasibility_))
    rho_ = std::min(kPenaltyGrowth * rho_, kMaxPenalty);
  previous_infeasibility_ = v;
}

// An ending of the outer iterations short of a solution: the subproblem's
// first-order multipliers vanish wherever its penalty term does, so the
// least-squares multipliers at the returned point compete with them.
// At the iteration limit the finishing phase has one more try from there,
// with those multipliers.
MethodResult AugmentedLagrangian::ending(int inform) {
  if (inform != kSolved && in_outer_iterations_ && m_ > 0) {
    try {
      adopt_least_squares_multipliers();
      FinishResult last_finish;
      if (inform == kIterationLimit && finish(false, false, last_finish)) {
        measures_ = last_finish.measures;
        return {kSolved, measures_};
      }
    } catch (const EvaluationFailure&) {
      // The derivatives at x cannot be had: the multipliers stay as they are.
    }
  }
  return {inform, measures_};
}

// How far rounding of x alone can move the Lagrangian gradient at the
// current point and multipliers.
double AugmentedLagrangian::rounding_floor() {
  const double* x = w_.current.x.data();
  double* h = w_.hessian.data();
  std::fill(h, h + n_ * n_, 0.0);
  w_.problem.add_objective_hessian(x, 1.0, h);
  for (int i = 0; i < m_; ++i) w_.problem.add_constraint_hessian(x, i, w_.current.lambda[i], h);
  return gradient_rounding_floor(h, x, n_, w_.ulp.data());
}

// The least-squares multipliers at the current point replace the current
// ones, with their measures, when they measure better. Returns whether they
// did.
bool AugmentedLagrangian::adopt_least_squares_multipliers() {
  Iterate& current = w_.current;
  w_.derivatives.evaluate(w_.problem, current.x.data());
  measures_ = measures_with(current.lambda.data());
  // Two sets of constraints compete for the multipliers: those within efacc
  // of being active, and those within epsfeas, which cannot break
  // complementarity (many nearly active constraints make the wider set pick
  // a slack one).
  bool adopted = false;
  for (const double width : {settings_.efacc, settings_.epsfeas}) {
    estimate_multipliers(width);
    const KktMeasures with_estimate = measures_with(w_.lambda_hat.data());
    if (!(multiplier_merit(with_estimate, settings_) < multiplier_merit(measures_, settings_)))
      continue;
    measures_ = with_estimate;
    std::copy(w_.lambda_hat.begin(), w_.lambda_hat.begin() + m_, current.lambda.begin());
    adopted = true;
  }
  return adopted;
}

// The measures of the current point with `lambda`, from the derivatives
// at hand.
KktMeasures AugmentedLagrangian::measures_with(const double* lambda) {
  const Iterate& current = w_.current;
  const FirstDerivatives& d = w_.derivatives;
  return lagrangian_measures<0>(current.x.data(), current.c.data(), lambda,
                                d.objective_gradient.data(), d.jacobian.data(), equatn_, box_, n_,
                                m_, w_.gradient.data());
}

// The least-squares multipliers at the current point over the constraints
// within `active_width` of being active, into lambda_hat.
void AugmentedLagrangian::estimate_multipliers(double active_width) {
  const Iterate& current = w_.current;
  const FirstDerivatives& d = w_.derivatives;
  w_.estimate.estimate(n_, m_, equatn_, box_, current.x.data(), current.c.data(),
                       d.objective_gradient.data(), d.jacobian.data(), active_width,
                       w_.lambda_hat.data());
}

}  // namespace solver::detail
