/*
 * Computes the penalised objective and the multipliers belonging to its gradient from the same
 * shifted constraints; the value divides by rho, which must therefore be positive.
 */
#include "method/penalty_function.hpp"

#include <algorithm>

namespace solver::detail {

double augmented_lagrangian_value(double f, const double* c, const double* lambda_bar,
                                  double rho, const bool* equatn, int m) {
  double penalty = 0.0;
  for (int i = 0; i < m; ++i) {
    double s = c[i] + lambda_bar[i] / rho;
    if (!equatn[i]) s = std::max(s, 0.0);
    penalty += s * s;
  }
  return f + (0.5 * rho) * penalty;
}

void first_order_multipliers(const double* c, const double* lambda_bar, double rho,
                             const bool* equatn, int m, double* mu, char* in_penalty) {
  for (int i = 0; i < m; ++i) {
    const double s = lambda_bar[i] + rho * c[i];
    if (equatn[i]) {
      mu[i] = s;
      in_penalty[i] = 1;
    } else {
      mu[i] = std::max(s, 0.0);
      // Zero counts as in the penalty: with lambda_bar = 2, rho = 4 and c = -0.5, mu is 0 but a
      // small rise in c makes the term positive.
      in_penalty[i] = s >= 0.0 ? 1 : 0;
    }
  }
}

}  // namespace solver::detail
