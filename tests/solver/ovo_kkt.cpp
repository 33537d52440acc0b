/*
 * Measures how far a point x = (p, z) with multipliers lambda is from meeting the KKT conditions,
 * and keeps just the largest relative residual with a label naming its condition. ovo_kkt_residual
 * first sums |lambda_i| to get the size that multipliers are judged by, then hands one
 * WorstResidual through the bound, constraint and stationarity checks. These share nothing else,
 * so a new condition only has to call note() with a residual that is not negative and the size of
 * its terms.
 */
#include "ovo_kkt.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace solver_test {

namespace {

using Real = long double;

class WorstResidual {
 public:
  // residual / size, with 0 / 0 taken as 0.
  void note(Real residual, Real size, const std::string& where) {
    // A nonzero residual over size 0 becomes infinity and so fails every finite tolerance.
    Real r = residual == 0.0L ? 0.0L : residual / size;
    // A NaN compares false with everything, so without this step the test below would drop it and
    // the point would pass.
    if (std::isnan(r)) r = std::numeric_limits<Real>::infinity();
    // The label stays empty when all residuals are 0.
    if (r > result_.worst) result_ = {static_cast<double>(r), where};
  }
  const KktResidual& result() const { return result_; }

 private:
  KktResidual result_;
};

const char* const kParameter[] = {"a", "b", "c"};

void note_bounds(std::span<const double> x, WorstResidual& worst) {
  // The comparisons are negated so that a NaN coordinate counts as out of bounds.
  for (int j = 0; j < 3; ++j)
    if (!(x[j] >= 0.0)) worst.note(1.0L, 1.0L, std::string("bound of ") + kParameter[j]);
  if (!(x[3] <= 0.0)) worst.note(1.0L, 1.0L, "bound of z");
}

void note_constraints(const OvoProblem& p, std::span<const double> x,
                      std::span<const double> lambda, Real lambda_size, WorstResidual& worst) {
  Real dd = 0.0L;
  for (int j = 0; j < 3; ++j) {
    const Real d = static_cast<Real>(x[j]) - p.xk[j];
    dd += d * d;
  }
  for (int i = 0; i < p.m(); ++i) {
    const double* g = &p.grad[static_cast<std::size_t>(i) * 3];
    // c collects the constraint's value and terms the same sum in absolute values. With sigma = 2,
    // xk = (1, 1, 1), x = (2, 1, 1, 0) and g = (3, 0, 0): dd = 1, c = 1 + 3 = 4 and terms = 1 + 3
    // * (2 + 1) = 10, a feasibility residual of 0.4.
    Real c = 0.5L * p.sigma * dd - x[3];
    Real terms = 0.5L * p.sigma * dd + std::fabs(static_cast<Real>(x[3]));
    Real gradient_size = 1.0L;
    for (int j = 0; j < 3; ++j) {
      c += g[j] * (static_cast<Real>(x[j]) - p.xk[j]);
      terms += std::fabs(static_cast<Real>(g[j])) * (std::fabs(x[j]) + std::fabs(p.xk[j]));
      gradient_size = std::max(gradient_size, std::fabs(static_cast<Real>(g[j])));
    }
    terms = std::max(terms, gradient_size);
    const std::string row = " of row " + std::to_string(i + 1);
    worst.note(std::max(c, 0.0L), terms, "feasibility" + row);
    worst.note(std::max(-static_cast<Real>(lambda[i]), 0.0L), lambda_size, "sign of lambda" + row);
    const Real slack = std::max(-c, 0.0L);
    const Real multiplier = std::max(static_cast<Real>(lambda[i]), 0.0L);
    // Either side being 0 satisfies the condition. Slack and multiplier are each divided by their
    // own size before min compares them, hence the size of 1 passed on.
    worst.note(std::min(slack / std::max(terms, std::numeric_limits<Real>::min()),
                        multiplier / lambda_size),
               1.0L, "complementarity" + row);
  }
}

void note_stationarity(const OvoProblem& p, std::span<const double> x,
                       std::span<const double> lambda, WorstResidual& worst) {
  Real sum = 0.0L;
  for (int i = 0; i < p.m(); ++i) sum += lambda[i];
  // At z = 0 the bound can absorb a sum above 1: a sum of 1.3 gives 0 there but 0.3 for z < 0,
  // while a sum of 0.7 gives 0.3 in both cases.
  const Real z_residual = x[3] < 0.0 ? std::fabs(1.0L - sum) : std::max(1.0L - sum, 0.0L);
  worst.note(z_residual, 1.0L, "stationarity in z");
  for (int j = 0; j < 3; ++j) {
    const Real d = static_cast<Real>(x[j]) - p.xk[j];
    const Real sigma_terms = p.sigma * (std::fabs(static_cast<Real>(x[j])) + std::fabs(p.xk[j]));
    Real r = 0.0L;
    Real terms = 0.0L;
    for (int i = 0; i < p.m(); ++i) {
      const Real g = p.grad[static_cast<std::size_t>(i) * 3 + j];
      r += lambda[i] * (g + p.sigma * d);
      terms += std::fabs(static_cast<Real>(lambda[i])) * (std::fabs(g) + sigma_terms);
    }
    // On the bound p_j = 0 a positive r is matched by the bound's own multiplier, so only a
    // negative r counts.
    const Real residual = x[j] == 0.0 ? std::max(-r, 0.0L) : std::fabs(r);
    worst.note(residual, terms, std::string("stationarity in ") + kParameter[j]);
  }
}

}  // namespace

KktResidual ovo_kkt_residual(const OvoProblem& problem, std::span<const double> x,
                             std::span<const double> lambda) {
  WorstResidual worst;
  Real lambda_size = 1.0L;
  Real lambda_sum = 0.0L;
  for (int i = 0; i < problem.m(); ++i) lambda_sum += std::fabs(static_cast<Real>(lambda[i]));
  lambda_size = std::max(lambda_size, lambda_sum);
  note_bounds(x, worst);
  note_constraints(problem, x, lambda, lambda_size, worst);
  note_stationarity(problem, x, lambda, worst);
  return worst.result();
}

}  // namespace solver_test
