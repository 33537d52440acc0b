#include "inner/box_newton.hpp"

#include <algorithm>
#include <cmath>

#include "linalg/dense.hpp"
#include "method/penalty_function.hpp"

namespace solver::detail {

namespace {
constexpr double kArmijo = 1e-4;
constexpr int kMaxBacktracks = 40;
constexpr double kPivotTolerance = 1e-14;
constexpr double kBoundWidth = 1e-6;
constexpr int kMaxDoublings = 60;
}  // namespace

void BoxNewton::reserve(int n, int m) {
  const auto sn = static_cast<std::size_t>(n);
  const auto sm = static_cast<std::size_t>(m);
  at_x_.mu.resize(sm);
  at_x_.in_penalty.resize(sm);
  at_x_.jacobian.resize(sm * sn);
  at_x_.gradient.resize(sn);
  at_x_.hessian.resize(sn * sn);
  free_.is_free.resize(sn);
  free_.index.resize(sn);
  free_.hessian.resize(sn * sn);
  free_.factor.resize(sn * sn);
  free_.solution.resize(sn);
  direction_.resize(sn);
  trial_.x.resize(sn);
  trial_.c.resize(sm);
}

InnerResult BoxNewton::minimise(Problem& problem, const Box& box, const PenaltyState& penalty,
                                double tolerance, int max_iterations, double* x, double& f,
                                double* c) {
  n_ = problem.n();
  m_ = problem.m();
  InnerResult result;
  double phi =
      augmented_lagrangian_value(f, c, penalty.lambda_bar, penalty.rho, problem.equatn(), m_);
  for (;;) {
    gradient_of_phi(problem, penalty, x, c);
    result.pgnorm = projected_gradient_norm(x, at_x_.gradient.data(), box, n_);
    if (result.pgnorm <= tolerance) return result;
    if (!std::isfinite(result.pgnorm) || !std::isfinite(phi)) return result;
    if (result.iterations >= max_iterations) return result;
    ++result.iterations;

    hessian_model(problem, penalty, x);
    double shift = 0.0;
    const bool newton = newton_direction(box, x, result.pgnorm, shift);
    double phi_new = phi;
    bool moved = newton && line_search(problem, box, penalty, phi, shift > 0.0, x, f, c, phi_new);
    if (!moved) {
      scaled_gradient_direction();
      moved = line_search(problem, box, penalty, phi, true, x, f, c, phi_new);
    }
    if (!moved) return result;  // no decrease along either direction
    phi = phi_new;
  }
}

// grad f + sum over i of mu_i grad c_i, with the rows of the constraints in
// the penalty kept for the Hessian model.
void BoxNewton::gradient_of_phi(Problem& problem, const PenaltyState& penalty, const double* x,
                                const double* c) {
  const int n = n_;
  double* g = at_x_.gradient.data();
  first_order_multipliers(c, penalty.lambda_bar, penalty.rho, problem.equatn(), m_,
                          at_x_.mu.data(), at_x_.in_penalty.data());
  problem.objective_gradient(x, g);
  for (int i = 0; i < m_; ++i) {
    if (!at_x_.in_penalty[i]) continue;
    double* row = at_x_.jacobian.data() + static_cast<long>(i) * n;
    problem.constraint_gradient(x, i, row);
    if (at_x_.mu[i] != 0.0)
      for (int j = 0; j < n; ++j) g[j] += at_x_.mu[i] * row[j];
  }
}

// Hessian of f, mu-weighted constraint Hessians, and rho grad c_i grad c_i^T
// for the constraints in the penalty.
void BoxNewton::hessian_model(Problem& problem, const PenaltyState& penalty, const double* x) {
  const int n = n_;
  double* h = at_x_.hessian.data();
  std::fill(h, h + n * n, 0.0);
  problem.add_objective_hessian(x, 1.0, h);
  for (int i = 0; i < m_; ++i) {
    if (!at_x_.in_penalty[i]) continue;
    double weight = at_x_.mu[i];
    if (weight == 0.0 && penalty.curvature_floor != nullptr) weight = penalty.curvature_floor[i];
    problem.add_constraint_hessian(x, i, weight, h);
    const double* row = at_x_.jacobian.data() + static_cast<long>(i) * n;
    for (int r = 0; r < n; ++r) {
      if (row[r] == 0.0) continue;
      const double a = penalty.rho * row[r];
      for (int k = 0; k < n; ++k) h[r * n + k] += a * row[k];
    }
  }
}

bool BoxNewton::newton_direction(const Box& box, const double* x, double pgnorm,
                                 double& shift) {
  const int n = n_;
  const double* g = at_x_.gradient.data();
  const double* h = at_x_.hessian.data();
  // Bertsekas' width of the bound activity test, kept small so that only
  // variables next to a bound are fixed.
  const double width = std::min(pgnorm, kBoundWidth);
  int nfree = 0;
  for (int j = 0; j < n; ++j) {
    const bool fixed =
        (x[j] <= box.l[j] + width && g[j] > 0.0) || (x[j] >= box.u[j] - width && g[j] < 0.0);
    free_.is_free[j] = fixed ? 0 : 1;
    if (!fixed) free_.index[nfree++] = j;
  }
  for (int j = 0; j < n; ++j) {
    if (free_.is_free[j]) continue;
    const double hjj = h[j * n + j];
    direction_[j] = hjj > 0.0 ? -g[j] / hjj : -g[j];
  }
  if (nfree == 0) return false;
  double* rhs = free_.solution.data();
  for (int a = 0; a < nfree; ++a) {
    rhs[a] = -g[free_.index[a]];
    for (int b = 0; b < nfree; ++b)
      free_.hessian[a * nfree + b] = h[free_.index[a] * n + free_.index[b]];
  }
  shift = cholesky_with_shift(free_.hessian.data(), nfree, 0.0, kPivotTolerance,
                              free_.factor.data());
  if (!(shift >= 0.0)) return false;
  lower_solve(free_.factor.data(), nfree, rhs);
  lower_transpose_solve(free_.factor.data(), nfree, rhs);
  for (int a = 0; a < nfree; ++a) direction_[free_.index[a]] = rhs[a];
  return true;
}

// Projected gradient, scaled by the largest diagonal of the model.
void BoxNewton::scaled_gradient_direction() {
  const int n = n_;
  const double* g = at_x_.gradient.data();
  const double* h = at_x_.hessian.data();
  double scale = 0.0;
  for (int j = 0; j < n; ++j) scale = std::max(scale, std::fabs(h[j * n + j]));
  if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
  for (int j = 0; j < n; ++j) direction_[j] = -g[j] / scale;
}

bool BoxNewton::path_trial(Problem& problem, const Box& box, const PenaltyState& penalty,
                           double phi, double t, const double* x, double& ft, double& phit) {
  const int n = n_;
  const double* g = at_x_.gradient.data();
  double* xt = trial_.x.data();
  bool moved = false;
  double predicted = 0.0;
  for (int j = 0; j < n; ++j) {
    xt[j] = std::clamp(x[j] + t * direction_[j], box.l[j], box.u[j]);
    moved = moved || xt[j] != x[j];
    predicted += g[j] * (xt[j] - x[j]);
  }
  for (int j = 0; j < n; ++j)
    if (!std::isfinite(xt[j])) return false;
  if (!moved) return false;
  ft = problem.objective(xt);
  for (int i = 0; i < m_; ++i) trial_.c[i] = problem.constraint(xt, i);
  phit = augmented_lagrangian_value(ft, trial_.c.data(), penalty.lambda_bar, penalty.rho,
                                    problem.equatn(), m_);
  return predicted < 0.0 && phit <= phi + kArmijo * predicted;
}

// Armijo search along the projected path x(t) = P(x + t d), backtracking by
// safeguarded quadratic interpolation. When `extend` is set (the Newton
// model was shifted, so the step length carries no curvature information)
// an accepted unit step is doubled while the decrease goes on, so that a
// direction of little curvature reaches its bound or its minimum in a few
// trials instead of many unit steps.
bool BoxNewton::line_search(Problem& problem, const Box& box, const PenaltyState& penalty,
                            double phi, bool extend, double* x, double& f, double* c,
                            double& phi_out) {
  const double slope = dot(at_x_.gradient.data(), direction_.data(), n_);
  auto accept = [&](double ft, double phit) {
    std::copy(trial_.x.begin(), trial_.x.begin() + n_, x);
    std::copy(trial_.c.begin(), trial_.c.begin() + m_, c);
    f = ft;
    phi_out = phit;
  };
  double t = 1.0;
  for (int attempt = 0; attempt < kMaxBacktracks; ++attempt) {
    double ft = 0.0;
    double phit = 0.0;
    if (path_trial(problem, box, penalty, phi, t, x, ft, phit)) {
      accept(ft, phit);
      for (int doubling = 0; extend && attempt == 0 && doubling < kMaxDoublings; ++doubling) {
        t *= 2.0;
        double fd = 0.0;
        double phid = 0.0;
        if (!path_trial(problem, box, penalty, phi, t, x, fd, phid) || !(phid < phi_out)) break;
        accept(fd, phid);
      }
      return true;
    }
    // Minimiser of the quadratic through phi, the slope and phit, kept in
    // [0.1 t, 0.5 t].
    double next = 0.5 * t;
    if (slope < 0.0 && std::isfinite(phit)) {
      const double curvature = phit - phi - slope * t;
      if (curvature > 0.0) next = -slope * t * t / (2.0 * curvature);
    }
    t = std::clamp(next, 0.1 * t, 0.5 * t);
    if (!(t > 0.0)) return false;
  }
  return false;
}

}  // namespace solver::detail
