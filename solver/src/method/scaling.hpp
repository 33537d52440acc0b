#pragma once
// Scaling of the problem by its gradients at the start: the objective by
// sf = 1 / max(1, ||grad f(x0)||_inf) and constraint i by
// sc_i = 1 / max(1, ||grad c_i(x0)||_inf), each factor at least 1e-8. The
// tolerances then apply to the scaled problem, so that a problem whose
// gradients are large (badly scaled data, say) is solved to
// the same relative accuracy as one of unit size.
#include "method/iterate.hpp"

namespace solver::detail {

struct ScaleFactors {
  double objective = 1.0;            // sf
  double smallest_constraint = 1.0;  // the smallest sc_i (1 when m = 0)
  bool inhibited = true;             // every factor is 1: nothing is scaled
};

// The factors of the start whose derivatives are given; constraint_scale
// receives the m factors sc_i.
ScaleFactors scale_factors(const FirstDerivatives& start, int n, int m, double* constraint_scale);

// Multiplies the values and derivatives at the start by the factors, as
// the scaled problem evaluates them.
void scale_start_values(double objective_scale, const double* constraint_scale, int n, int m,
                        Iterate& start, FirstDerivatives& derivatives);

}  // namespace solver::detail
