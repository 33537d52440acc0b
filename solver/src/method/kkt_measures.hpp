#pragma once
// The measures by which a point and multipliers are judged, all sup-norms:
// infeasibility, complementarity, and the projected gradient of the
// Lagrangian f + sum lambda_i c_i over the box [l, u].
#include <algorithm>

#include "linalg/fixed_size.hpp"

namespace solver::detail {

struct Box {
  const double* l;
  const double* u;
};

struct KktMeasures {
  double cnorm = 0.0;    // sup of |h_i| and max(c_i, 0)
  double snorm = 0.0;    // sup over inequalities of |min(-c_i, lambda_i)|
  double nlpsupn = 0.0;  // sup_j |P(x_j - g_j) - x_j|, g the Lagrangian gradient
};

double infeasibility(const double* c, const bool* equatn, int m);
double complementarity(const double* c, const double* lambda, const bool* equatn, int m);
double projected_gradient_norm(const double* x, const double* g, const Box& box, int n);

// The measures of the point x with multipliers lambda, c the constraint
// values and gf, jacobian (m rows of n) the first derivatives at x. gl
// receives the Lagrangian gradient: grad f, then lambda_i grad c_i added
// for i = 1..m.
template <int kFixed>
KktMeasures lagrangian_measures(const double* x, const double* c, const double* lambda,
                                const double* gf, const double* jacobian, const bool* equatn,
                                const Box& box, int runtime_n, int m, double* gl) {
  const int n = fixed_or<kFixed>(runtime_n);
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

// Within the tolerances: cnorm and snorm <= epsfeas, nlpsupn <= epsopt +
// rounding_floor (the change of the Lagrangian gradient that moving x by one
// unit in the last place can cause).
bool meets_tolerances(const KktMeasures& k, double epsfeas, double epsopt, double rounding_floor);

// sup_j sum_k |H_jk| ulp(x_k): how far rounding of x alone can move the
// Lagrangian gradient, H its Hessian. ulp: room for n values (the ulps of
// x, formed once rather than once per row).
double gradient_rounding_floor(const double* h, const double* x, int n, double* ulp);

}  // namespace solver::detail
