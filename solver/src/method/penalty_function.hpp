#pragma once
// The Powell-Hestenes-Rockafellar augmented Lagrangian
//
//   Phi(x) = f(x) + (rho/2) sum_i s_i(x)^2,
//   s_i = c_i + lambda_bar_i / rho            (equalities),
//   s_i = max(0, c_i + lambda_bar_i / rho)    (inequalities),
//
// and its first-order multipliers mu_i = rho s_i (the gradient of Phi is the
// Lagrangian gradient with mu). Sums run over i in increasing order.

#include <algorithm>

namespace solver::detail {

// Multiplier estimates are kept in [-1e20, 1e20] (equalities) or
// [0, 1e20] (inequalities).
inline double safeguarded_multiplier(double lambda, bool equality) {
  constexpr double kMultiplierBound = 1e20;
  return std::clamp(lambda, equality ? -kMultiplierBound : 0.0, kMultiplierBound);
}

double augmented_lagrangian_value(double f, const double* c, const double* lambda_bar,
                                  double rho, const bool* equatn, int m);

// mu_i = lambda_bar_i + rho c_i, clipped at 0 for inequalities; in_penalty_i
// marks the constraints whose term is not identically zero near x
// (equalities, and inequalities with lambda_bar_i + rho c_i >= 0).
void first_order_multipliers(const double* c, const double* lambda_bar, double rho,
                             const bool* equatn, int m, double* mu, char* in_penalty);

}  // namespace solver::detail
