#include "box_newton.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "augmented_lagrangian.hpp"
#include "dense.hpp"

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
  mu_.resize(sm);
  g_.resize(sn);
  jac_.resize(sm * sn);
  h_.resize(sn * sn);
  hf_.resize(sn * sn);
  lf_.resize(sn * sn);
  d_.resize(sn);
  gf_.resize(sn);
  xt_.resize(sn);
  ct_.resize(sm);
  in_penalty_.resize(sm);
  free_.resize(sn);
  free_index_.resize(sn);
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
  const int n = n_;
  const int m = m_;
  const double slope = dot(g_.data(), d_.data(), n);
  auto trial = [&](double t, double& ft, double& phit) {
    bool moved = false;
    double predicted = 0.0;
    for (int j = 0; j < n; ++j) {
      xt_[j] = std::clamp(x[j] + t * d_[j], box.l[j], box.u[j]);
      moved = moved || xt_[j] != x[j];
      predicted += g_[j] * (xt_[j] - x[j]);
    }
    for (int j = 0; j < n; ++j)
      if (!std::isfinite(xt_[j])) return false;
    if (!moved) return false;
    ft = problem.objective(xt_.data());
    for (int i = 0; i < m; ++i) ct_[i] = problem.constraint(xt_.data(), i);
    phit = augmented_lagrangian(ft, ct_.data(), penalty.lambda_bar, penalty.rho,
                                problem.equatn(), m);
    return predicted < 0.0 && phit <= phi + kArmijo * predicted;
  };
  auto accept = [&](double ft, double phit) {
    std::copy(xt_.begin(), xt_.begin() + n, x);
    std::copy(ct_.begin(), ct_.begin() + m, c);
    f = ft;
    phi_out = phit;
  };
  double t = 1.0;
  for (int attempt = 0; attempt < kMaxBacktracks; ++attempt) {
    double ft = 0.0;
    double phit = 0.0;
    if (trial(t, ft, phit)) {
      accept(ft, phit);
      if (extend && attempt == 0) {
        for (int doubling = 0; doubling < kMaxDoublings; ++doubling) {
          t *= 2.0;
          double fd = 0.0;
          double phid = 0.0;
          if (!trial(t, fd, phid) || !(phid < phi_out)) break;
          accept(fd, phid);
        }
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

InnerResult BoxNewton::minimise(Problem& problem, const Box& box, const PenaltyState& penalty,
                                double tolerance, int max_iterations, double* x, double& f,
                                double* c) {
  const int n = problem.n();
  const int m = problem.m();
  n_ = n;
  m_ = m;
  const bool* equatn = problem.equatn();
  InnerResult result;
  double phi = augmented_lagrangian(f, c, penalty.lambda_bar, penalty.rho, equatn, m);
  for (;;) {
    // Gradient of Phi: grad f + sum over i of mu_i grad c_i.
    first_order_multipliers(c, penalty.lambda_bar, penalty.rho, equatn, m, mu_.data(),
                            in_penalty_.data());
    problem.objective_gradient(x, g_.data());
    for (int i = 0; i < m; ++i) {
      if (!in_penalty_[i]) continue;
      double* row = jac_.data() + static_cast<long>(i) * n;
      problem.constraint_gradient(x, i, row);
      if (mu_[i] != 0.0)
        for (int j = 0; j < n; ++j) g_[j] += mu_[i] * row[j];
    }
    result.pgnorm = projected_gradient_norm(x, g_.data(), box, n);
    if (result.pgnorm <= tolerance) {
      result.converged = true;
      return result;
    }
    if (!std::isfinite(result.pgnorm) || !std::isfinite(phi)) return result;
    if (result.iterations >= max_iterations) return result;
    ++result.iterations;

    // Hessian model: Hessian of f, mu-weighted constraint Hessians, and
    // rho grad c_i grad c_i^T for the constraints in the penalty.
    std::fill(h_.begin(), h_.begin() + n * n, 0.0);
    problem.add_objective_hessian(x, 1.0, h_.data());
    for (int i = 0; i < m; ++i) {
      if (!in_penalty_[i]) continue;
      double weight = mu_[i];
      if (weight == 0.0 && penalty.curvature_floor != nullptr) weight = penalty.curvature_floor[i];
      problem.add_constraint_hessian(x, i, weight, h_.data());
      const double* row = jac_.data() + static_cast<long>(i) * n;
      for (int r = 0; r < n; ++r) {
        if (row[r] == 0.0) continue;
        const double a = penalty.rho * row[r];
        for (int k = 0; k < n; ++k) h_[r * n + k] += a * row[k];
      }
    }

    // Fixed and free variables, then the step.
    // Bertsekas' width of the bound activity test, kept small so that only
    // variables next to a bound are fixed.
    const double width = std::min(result.pgnorm, kBoundWidth);
    int nfree = 0;
    for (int j = 0; j < n; ++j) {
      const bool fixed = (x[j] <= box.l[j] + width && g_[j] > 0.0) ||
                         (x[j] >= box.u[j] - width && g_[j] < 0.0);
      free_[j] = fixed ? 0 : 1;
      if (!fixed) free_index_[nfree++] = j;
    }
    for (int j = 0; j < n; ++j) {
      if (free_[j]) continue;
      const double hjj = h_[j * n + j];
      d_[j] = hjj > 0.0 ? -g_[j] / hjj : -g_[j];
    }
    bool newton = nfree > 0;
    double shift = 0.0;
    if (newton) {
      for (int a = 0; a < nfree; ++a) {
        gf_[a] = -g_[free_index_[a]];
        for (int b = 0; b < nfree; ++b)
          hf_[a * nfree + b] = h_[free_index_[a] * n + free_index_[b]];
      }
      shift = cholesky_with_shift(hf_.data(), nfree, 0.0, kPivotTolerance, lf_.data());
      newton = shift >= 0.0;
      if (newton) {
        lower_solve(lf_.data(), nfree, gf_.data());
        lower_transpose_solve(lf_.data(), nfree, gf_.data());
        for (int a = 0; a < nfree; ++a) d_[free_index_[a]] = gf_[a];
      }
    }
    double phi_new = phi;
    bool moved = newton && line_search(problem, box, penalty, phi, shift > 0.0, x, f, c, phi_new);
    if (!moved) {
      // Projected gradient, scaled by the largest diagonal of the model.
      double scale = 0.0;
      for (int j = 0; j < n; ++j) scale = std::max(scale, std::fabs(h_[j * n + j]));
      if (!(scale > 0.0) || !std::isfinite(scale)) scale = 1.0;
      for (int j = 0; j < n; ++j) d_[j] = -g_[j] / scale;
      moved = line_search(problem, box, penalty, phi, true, x, f, c, phi_new);
    }
    if (!moved) return result;  // no decrease along either direction
    phi = phi_new;
  }
}

}  // namespace solver::detail
