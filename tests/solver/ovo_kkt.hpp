#pragma once
// The KKT conditions of an OVO subproblem at a point and multipliers,
// checked from the problem's formula alone (none of the solver's measures).
//
// Each condition gives a residual relative to the size of the terms it is
// made of, so one tolerance serves every gradient scale and sigma:
// - feasibility c_i <= 0 and complementarity min(lambda_i, -c_i) = 0, with
//   c_i against the larger of T_i = sum_j |g_ij| (|p_j| + |xk_j|) +
//   (sigma/2)||d||^2 + |z| (the rounding of p and xk alone moves c_i by some
//   1e-16 T_i, and d = p - xk can be no more accurate than that) and
//   max(1, ||g_i||_inf), the scale of constraint i that the solver's
//   tolerances are relative to (it scales c_i by 1 / max(1, ||grad c_i||_inf)
//   at the start). Where sigma is huge the solution's z and d are far below
//   that scale, and a stop at the solver's tolerance leaves c_i of the size
//   of z: p is accurate, z is not, as the solver promises;
// - lambda_i >= 0 and the multipliers in complementarity against
//   max(1, sum |lambda_i|);
// - stationarity in z: 1 - sum lambda_i + nu_z = 0 with nu_z >= 0 only when
//   z = 0 (for z < 0, sum lambda_i = 1), against 1, the objective's gradient;
// - stationarity in p_j: R_j = sum lambda_i (g_ij + sigma d_j) equals
//   nu_j, with nu_j >= 0 allowed only when p_j = 0, against
//   D_j = sum |lambda_i| (|g_ij| + sigma (|p_j| + |xk_j|)), the size of its
//   terms (sigma |p_j| because d_j is known only to the rounding of p_j);
// - x within the bounds exactly (the solver returns points projected on
//   them): a point outside counts as residual 1.
// Sums are formed in long double so that the check's own rounding stays
// below the solver's.
#include <span>
#include <string>

#include "ovo_problem.hpp"

namespace solver_test {

struct KktResidual {
  double worst = 0.0;  // largest relative residual (infinite when one is NaN)
  std::string where;   // the condition that gives it
};

KktResidual ovo_kkt_residual(const OvoProblem& problem, std::span<const double> x,
                             std::span<const double> lambda);

}  // namespace solver_test
