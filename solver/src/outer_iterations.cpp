#include "outer_iterations.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "augmented_lagrangian.hpp"
#include "dense.hpp"

namespace solver::detail {

namespace {

constexpr int kMaxOuter = 50;
constexpr int kMaxInner = 100;
constexpr double kMultiplierBound = 1e20;  // safeguarding box for the estimates
constexpr double kMaxPenalty = 1e20;
constexpr double kPenaltyGrowth = 10.0;
constexpr double kEnoughDecrease = 0.5;  // of the feasibility-complementarity measure
constexpr double kFinishGateDecrease = 0.1;

double safeguarded(double lambda, bool equality) {
  return std::clamp(lambda, equality ? -kMultiplierBound : 0.0, kMultiplierBound);
}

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

bool all_finite(const double* v, long count) {
  for (long k = 0; k < count; ++k)
    if (!std::isfinite(v[k])) return false;
  return true;
}

// Measures at x from the objective gradient and all constraint gradients;
// gl receives the Lagrangian gradient.
KktMeasures measures_at(const double* x, const double* c, const double* lambda, const double* gf,
                        const double* jacobian, const bool* equatn, const Box& box, int n, int m,
                        double* gl) {
  std::copy(gf, gf + n, gl);
  for (int i = 0; i < m; ++i) {
    if (lambda[i] == 0.0) continue;
    const double* row = jacobian + static_cast<long>(i) * n;
    for (int j = 0; j < n; ++j) gl[j] += lambda[i] * row[j];
  }
  KktMeasures k;
  k.cnorm = infeasibility(c, equatn, m);
  k.snorm = complementarity(c, lambda, equatn, m);
  k.nlpsupn = projected_gradient_norm(x, gl, box, n);
  return k;
}

bool near_solution(const KktMeasures& k, const Settings& s) {
  return k.cnorm <= s.efacc && k.nlpsupn <= s.eoacc;
}

}  // namespace

Outputs solve(Workspace::Impl& w, const Settings& settings, const Box& box, double* x,
              double* lambda, const Report& report, IterationCounts& counts) {
  Problem& problem = w.problem;
  const int n = problem.n();
  const int m = problem.m();
  const bool* equatn = problem.equatn();
  double* c = w.c.data();
  double f = 0.0;
  KktMeasures current;
  Outputs out;
  auto finish_with = [&](int inform, const KktMeasures& measures) {
    out.f = f;
    out.cnorm = measures.cnorm;
    out.snorm = measures.snorm;
    out.nlpsupn = measures.nlpsupn;
    out.inform = inform;
    std::copy(w.lambda.begin(), w.lambda.begin() + m, lambda);
    return out;
  };

  const FinishTolerances finish_tolerances{settings.epsfeas, settings.epsopt, settings.efacc,
                                           settings.eoacc};
  for (int j = 0; j < n; ++j) x[j] = std::clamp(x[j], box.l[j], box.u[j]);
  for (int i = 0; i < m; ++i) w.lambda[i] = safeguarded(lambda[i], equatn[i]);
  try {
    // The start: values, first derivatives, and how near a KKT point it is
    // with the passed multipliers and with least-squares ones.
    f = problem.objective(x);
    for (int i = 0; i < m; ++i) c[i] = problem.constraint(x, i);
    double* gl = w.gradient.data();
    double* gf = w.objective_gradient.data();
    problem.objective_gradient(x, gf);
    for (int i = 0; i < m; ++i)
      problem.constraint_gradient(x, i, w.jacobian.data() + static_cast<long>(i) * n);
    current.cnorm = infeasibility(c, equatn, m);
    if (!std::isfinite(f) || !all_finite(c, m) || !all_finite(gf, n) ||
        !all_finite(w.jacobian.data(), static_cast<long>(m) * n))
      return finish_with(kEvaluationFailed, current);

    current = measures_at(x, c, w.lambda.data(), gf, w.jacobian.data(), equatn, box, n, m, gl);
    w.estimate.estimate(n, m, equatn, box, x, c, gf, w.jacobian.data(), settings.efacc,
                        w.lambda_hat.data());
    const KktMeasures with_estimate =
        measures_at(x, c, w.lambda_hat.data(), gf, w.jacobian.data(), equatn, box, n, m, gl);
    // The passed multipliers are the method's first estimate whatever
    // happens. For the finishing phase (whose Newton steps take their
    // curvature from the multipliers) they stay too when there are any,
    // unless only the least-squares ones make the start near a solution;
    // zero multipliers (a cold start) give way to the least-squares ones.
    for (int i = 0; i < m; ++i) w.lambda_bar[i] = w.lambda[i];
    bool passed_any = false;
    for (int i = 0; i < m; ++i) passed_any = passed_any || w.lambda[i] != 0.0;
    const bool estimate_only_near =
        near_solution(with_estimate, settings) && !near_solution(current, settings);
    if (!passed_any || estimate_only_near) {
      current = with_estimate;
      std::copy(w.lambda_hat.begin(), w.lambda_hat.begin() + m, w.lambda.begin());
    }
    // A start near a KKT point goes straight to the finishing phase; any
    // other start tries two Newton steps first and keeps the phase only if
    // they land near one (a warm start from the solution of a nearby problem
    // does; steps that do not cost two evaluations).
    {
      const bool near = near_solution(current, settings);
      const StartValues start{f, c, gf, w.jacobian.data()};
      const FinishResult r = w.finish.run(problem, box, finish_tolerances, !near, &start, x,
                                          w.lambda.data(), f, c);
      counts.newton += r.iterations;
      report.finish(near ? "start" : "trial", r.success, r.iterations, r.measures);
      if (r.success) return finish_with(kSolved, r.measures);
    }

    double rho = initial_penalty(f, c, equatn, m);
    // Right at the start the inequalities' multipliers are often 0 and the
    // constraints exactly active: the augmented Lagrangian then has no
    // constraint curvature at x although it has some one step away. The
    // first subproblem takes that curvature with least-squares weights.
    const double* curvature_floor = w.lambda_hat.data();
    double inner_tolerance = std::max(settings.epsopt, settings.eoacc);
    double previous_v = std::numeric_limits<double>::infinity();
    double finish_gate = std::numeric_limits<double>::infinity();
    for (int k = 1; k <= kMaxOuter; ++k) {
      const InnerResult inner =
          w.inner.minimise(problem, box, PenaltyState{w.lambda_bar.data(), rho, curvature_floor},
                           inner_tolerance, kMaxInner, x, f, c);
      counts.outer = k;
      counts.inner += inner.iterations;
      const double* mu = w.inner.multipliers();
      std::copy(mu, mu + m, w.lambda.begin());
      current.cnorm = infeasibility(c, equatn, m);
      current.snorm = complementarity(c, mu, equatn, m);
      current.nlpsupn = inner.pgnorm;
      report.outer_iteration(k, rho, current, inner.iterations);

      const bool converged = meets_tolerances(current, settings.epsfeas, settings.epsopt, 0.0);
      const double progress = std::max(current.cnorm, current.nlpsupn);
      if ((converged || near_solution(current, settings)) && progress <= finish_gate) {
        std::copy(x, x + n, w.trial_x.begin());
        std::copy(mu, mu + m, w.trial_lambda.begin());
        std::copy(c, c + m, w.trial_c.begin());
        double trial_f = f;
        const FinishResult r =
            w.finish.run(problem, box, finish_tolerances, false, nullptr, w.trial_x.data(),
                         w.trial_lambda.data(), trial_f, w.trial_c.data());
        counts.newton += r.iterations;
        report.finish("outer", r.success, r.iterations, r.measures);
        if (r.success) {
          std::copy(w.trial_x.begin(), w.trial_x.begin() + n, x);
          std::copy(w.trial_lambda.begin(), w.trial_lambda.begin() + m, w.lambda.begin());
          std::copy(w.trial_c.begin(), w.trial_c.begin() + m, c);
          f = trial_f;
          return finish_with(kSolved, r.measures);
        }
        finish_gate = kFinishGateDecrease * progress;
      }
      if (converged) return finish_with(kSolved, current);

      if (current.cnorm > settings.efstain) {
        // Gradient of 0.5 sum h_i^2 + 0.5 sum max(c_i, 0)^2; every term
        // with a nonzero weight is in the penalty, so its row is at hand.
        std::fill(gl, gl + n, 0.0);
        const char* in_penalty = w.inner.in_penalty();
        for (int i = 0; i < m; ++i) {
          const double v = equatn[i] ? c[i] : std::max(c[i], 0.0);
          if (v == 0.0 || !in_penalty[i]) continue;
          const double* row = w.inner.jacobian() + static_cast<long>(i) * n;
          for (int j = 0; j < n; ++j) gl[j] += v * row[j];
        }
        if (projected_gradient_norm(x, gl, box, n) <= settings.eostain)
          return finish_with(kInfeasibleStationary, current);
      }

      // Feasibility-complementarity measure; the penalty grows when it has
      // not fallen enough.
      double v = 0.0;
      for (int i = 0; i < m; ++i) {
        const double vi =
            equatn[i] ? std::fabs(c[i]) : std::fabs(std::min(-c[i], w.lambda_bar[i] / rho));
        v = std::max(v, vi);
      }
      if (k > 1 && !(v <= kEnoughDecrease * previous_v))
        rho = std::min(kPenaltyGrowth * rho, kMaxPenalty);
      previous_v = v;
      for (int i = 0; i < m; ++i) w.lambda_bar[i] = safeguarded(mu[i], equatn[i]);
      curvature_floor = nullptr;
      inner_tolerance = std::max(settings.epsopt, 0.1 * inner_tolerance);
    }
    return finish_with(kIterationLimit, current);
  } catch (const EvaluationFailure& failure) {
    current.cnorm = infeasibility(c, equatn, m);
    return finish_with(failure.inform, current);
  }
}

}  // namespace solver::detail
