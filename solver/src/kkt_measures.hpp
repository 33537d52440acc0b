#pragma once
// The measures by which a point and multipliers are judged, all sup-norms:
// infeasibility, complementarity, and the projected gradient of the
// Lagrangian f + sum lambda_i c_i over the box [l, u].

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

// Within the tolerances: cnorm and snorm <= epsfeas, nlpsupn <= epsopt +
// rounding_floor (the change of the Lagrangian gradient that moving x by one
// unit in the last place can cause).
bool meets_tolerances(const KktMeasures& k, double epsfeas, double epsopt, double rounding_floor);

// sup_j sum_k |H_jk| ulp(x_k): how far rounding of x alone can move the
// Lagrangian gradient, H its Hessian. ulp: room for n values (the ulps of
// x, formed once rather than once per row).
double gradient_rounding_floor(const double* h, const double* x, int n, double* ulp);

}  // namespace solver::detail
