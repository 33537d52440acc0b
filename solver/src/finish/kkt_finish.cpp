#include "finish/kkt_finish.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "linalg/dense.hpp"

namespace solver::detail {

namespace {
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr int kMaxSteps = 12;
constexpr int kTrialSteps = 2;          // Newton points a trial may take to come near a solution
constexpr double kPolishingStep = 1e-8;  // relative step size below which steps are polishing
}  // namespace

void KktFinish::reserve(int n, int m) {
  const auto sn = static_cast<std::size_t>(n);
  step_.reserve(n, m);
  point_.resize(n, m);
  derivatives_.resize(n, m);
  hessian_.resize(sn * sn);
  lagrangian_gradient_.resize(sn);
  ulp_.resize(sn);
  previous_move_.resize(sn);
  older_move_.resize(sn);
  best_point_.resize(n, m);
}

FinishResult KktFinish::run(Problem& problem, const Box& box, const FinishTolerances& tolerances,
                            bool trial, const FirstDerivatives* start, Iterate& point) {
  n_ = problem.n();
  m_ = problem.m();
  equatn_ = problem.equatn();
  return dispatch_size(n_, [&](auto size) {
    return run_sized<decltype(size)::value>(problem, box, tolerances, trial, start, point);
  });
}

template <int kFixedN>
FinishResult KktFinish::run_sized(Problem& problem, const Box& box,
                                  const FinishTolerances& tolerances, bool trial,
                                  const FirstDerivatives* start, Iterate& point) {
  FinishResult result;
  Evaluated current = begin<kFixedN>(problem, box, tolerances, start, point);
  double previous_step = std::numeric_limits<double>::infinity();
  double previous_merit = std::numeric_limits<double>::infinity();
  for (int k = 0; k < kMaxSteps; ++k) {
    if (current.merit == 0.0) break;
    ensure_hessian(problem);
    if (!take_step(box)) break;
    const StepSize size = step_size<kFixedN>(k);
    if (size.negligible) {
      // Same point to rounding; the new multipliers may still measure better.
      const Evaluated alternative = measure<kFixedN>(problem, box, step_.lambda(), tolerances);
      if (alternative.merit < current.merit) {
        std::copy(step_.lambda(), step_.lambda() + m_, point_.lambda.begin());
        current = alternative;
        keep_best(current);
      }
      break;
    }
    // Steps that stop shrinking end the phase. So do small steps (relative
    // to x) that no longer shrink like Newton's, with measures that no
    // longer fall like Newton's: that is the rounding floor. Far from the
    // solution a Newton step on quadratic constraints may shrink little.
    if (k >= 1 && (size.largest >= previous_step ||
                   (size.relative <= kPolishingStep && size.largest > 0.25 * previous_step &&
                    !(current.merit < 0.25 * previous_merit))))
      break;
    previous_step = size.largest;
    previous_merit = current.merit;
    move_to_step<kFixedN>();
    current = evaluate<kFixedN>(problem, box, tolerances);
    ++result.iterations;
    keep_best(current);
    if (trial && k + 1 == kTrialSteps &&
        !(current.measures.cnorm <= tolerances.efacc &&
          current.measures.nlpsupn <= tolerances.eoacc))
      return result;  // the trial's Newton points are not near a solution: leave them
    if (k >= 1 && next_step_negligible<kFixedN>()) break;
    std::copy(previous_move_.begin(), previous_move_.begin() + n_, older_move_.begin());
  }
  hand_back(current, tolerances, point, result);
  return result;
}

template <int kFixedN>
KktFinish::Evaluated KktFinish::begin(Problem& problem, const Box& box,
                                      const FinishTolerances& tolerances,
                                      const FirstDerivatives* start, const Iterate& point) {
  const int n = fixed_or<kFixedN>(n_);
  std::copy(point.x.begin(), point.x.begin() + n, point_.x.begin());
  for (int i = 0; i < m_; ++i)
    point_.lambda[i] = equatn_[i] ? point.lambda[i] : std::max(point.lambda[i], 0.0);
  have_best_ = false;
  step_.restart();
  Evaluated current;
  if (start != nullptr) {
    point_.f = point.f;
    std::copy(point.c.begin(), point.c.begin() + m_, point_.c.begin());
    std::copy(start->objective_gradient.begin(), start->objective_gradient.begin() + n,
              derivatives_.objective_gradient.begin());
    std::copy(start->jacobian.begin(), start->jacobian.begin() + static_cast<long>(m_) * n,
              derivatives_.jacobian.begin());
    hessian_valid_ = false;
    current = measure<kFixedN>(problem, box, point_.lambda.data(), tolerances);
  } else {
    current = evaluate<kFixedN>(problem, box, tolerances);
  }
  keep_best(current);
  return current;
}

template <int kFixedN>
KktFinish::Evaluated KktFinish::evaluate(Problem& problem, const Box& box,
                                         const FinishTolerances& tolerances) {
  point_.evaluate_values(problem);
  derivatives_.evaluate(problem, point_.x.data());
  hessian_valid_ = false;
  return measure<kFixedN>(problem, box, point_.lambda.data(), tolerances);
}

template <int kFixedN>
KktFinish::Evaluated KktFinish::measure(Problem& problem, const Box& box, const double* lambda,
                                        const FinishTolerances& tolerances) {
  const int n = fixed_or<kFixedN>(n_);
  Evaluated e;
  e.measures = lagrangian_measures<kFixedN>(
      point_.x.data(), point_.c.data(), lambda, derivatives_.objective_gradient.data(),
      derivatives_.jacobian.data(), equatn_, box, n, m_, lagrangian_gradient_.data());
  // Only needed, and only worth its cost, when epsopt is missed.
  if (e.measures.nlpsupn > tolerances.epsopt) {
    ensure_hessian(problem);
    e.floor = gradient_rounding_floor(hessian_.data(), point_.x.data(), n, ulp_.data());
  }
  const double a = e.measures.cnorm / tolerances.epsfeas;
  const double b = e.measures.snorm / tolerances.epsfeas;
  const double g = e.measures.nlpsupn / (tolerances.epsopt + e.floor);
  e.merit = (std::isnan(a) || std::isnan(b) || std::isnan(g))
                ? std::numeric_limits<double>::infinity()
                : std::max({a, b, g});
  return e;
}

// Hessian of the Lagrangian at the phase's point with its multipliers,
// evaluated only when a step or the rounding floor needs it.
void KktFinish::ensure_hessian(Problem& problem) {
  if (hessian_valid_) return;
  const int n = n_;
  const double* x = point_.x.data();
  std::fill(hessian_.begin(), hessian_.begin() + n * n, 0.0);
  problem.add_objective_hessian(x, 1.0, hessian_.data());
  for (int i = 0; i < m_; ++i)
    problem.add_constraint_hessian(x, i, point_.lambda[i], hessian_.data());
  hessian_valid_ = true;
}

bool KktFinish::take_step(const Box& box) {
  const StepPoint at{point_.x.data(),
                     point_.lambda.data(),
                     point_.c.data(),
                     derivatives_.objective_gradient.data(),
                     derivatives_.jacobian.data(),
                     hessian_.data(),
                     lagrangian_gradient_.data()};
  return step_.take(at, box, n_, m_, equatn_);
}

// Negligible: every component moves by at most a few units in its last
// place, or by a few units in the last place of its previous move (a
// component converging to 0 shrinks its moves by rounding each step).
template <int kFixedN>
KktFinish::StepSize KktFinish::step_size(int k) const {
  const int n = fixed_or<kFixedN>(n_);
  const double* x = point_.x.data();
  const double* xn = step_.x();
  StepSize size;
  for (int j = 0; j < n; ++j) {
    const double dj = std::fabs(xn[j] - x[j]);
    size.largest = std::max(size.largest, dj);
    const bool small =
        dj <= 4.0 * kEps * std::fabs(x[j]) || (k >= 1 && dj <= 4.0 * kEps * previous_move_[j]);
    size.negligible = size.negligible && small;
  }
  const double x_size = sup_norm(x, n);
  for (int j = 0; j < n; ++j) {
    const double scale = std::fabs(x[j]) + kEps * x_size;
    if (scale > 0.0) size.relative = std::max(size.relative, std::fabs(xn[j] - x[j]) / scale);
  }
  return size;
}

template <int kFixedN>
void KktFinish::move_to_step() {
  const int n = fixed_or<kFixedN>(n_);
  const double* xn = step_.x();
  for (int j = 0; j < n; ++j) previous_move_[j] = std::fabs(xn[j] - point_.x[j]);
  std::copy(xn, xn + n, point_.x.begin());
  std::copy(step_.lambda(), step_.lambda() + m_, point_.lambda.begin());
}

// The next step predicted from the last two (geometrically, which covers
// linear and quadratic convergence) is negligible: this point is final.
template <int kFixedN>
bool KktFinish::next_step_negligible() const {
  const int n = fixed_or<kFixedN>(n_);
  for (int j = 0; j < n; ++j) {
    const double move = previous_move_[j];
    const double predicted = move == 0.0 ? 0.0 : move * (move / older_move_[j]);
    if (!(predicted <= 4.0 * kEps * std::fabs(point_.x[j]))) return false;
  }
  return true;
}

void KktFinish::keep_best(const Evaluated& e) {
  if (have_best_ && !(e.merit < best_.merit)) return;
  have_best_ = true;
  best_ = e;
  best_point_.assign(point_, n_, m_);
}

// The last point is the most polished; the best-measured one is the
// fallback when the last misses the tolerances.
void KktFinish::hand_back(const Evaluated& last, const FinishTolerances& tolerances,
                          Iterate& point, FinishResult& result) {
  if (meets_tolerances(last.measures, tolerances.epsfeas, tolerances.epsopt, last.floor)) {
    result.success = true;
    result.measures = last.measures;
    point.assign(point_, n_, m_);
  } else if (have_best_ &&
             meets_tolerances(best_.measures, tolerances.epsfeas, tolerances.epsopt,
                              best_.floor)) {
    result.success = true;
    result.measures = best_.measures;
    point.assign(best_point_, n_, m_);
  } else {
    result.measures = best_.measures;
  }
}

}  // namespace solver::detail
