/*
 * Derives scale factors from the gradients at the start and applies them to values already
 * evaluated there. The factors must be computed first, from unscaled derivatives, because the
 * second step overwrites those derivatives in place.
 */
#include "method/scaling.hpp"

#include <algorithm>

#include "linalg/dense.hpp"

namespace solver::detail {

namespace {
constexpr double kMinScale = 1e-8;

double factor_for(double gradient_size) {
  // A gradient of size 4 gives 0.25; one of size 1e10 would give 1e-10 but is held at 1e-8, so its
  // scaled size is still 100.
  return gradient_size <= 1.0 ? 1.0 : std::max(kMinScale, 1.0 / gradient_size);
}

// Most problems are not scaled: the rows of unit size are passed over with
// one comparison each, and only a scaled problem pays for the smallest
// factor.
template <int kFixed>
ScaleFactors scale_factors_sized(const FirstDerivatives& start, int runtime_n, int m,
                                 double* constraint_scale) {
  const int n = fixed_or<kFixed>(runtime_n);
  ScaleFactors factors;
  factors.objective = factor_for(sup_norm(start.objective_gradient.data(), n));
  bool scaled = factors.objective != 1.0;
  for (int i = 0; i < m; ++i) {
    const double size = sup_norm(start.row(i, n), n);
    // Set before the skip, so the caller's array is completely filled even when nothing is scaled.
    constraint_scale[i] = 1.0;
    if (size <= 1.0) continue;
    constraint_scale[i] = factor_for(size);
    scaled = true;
  }
  factors.inhibited = !scaled;
  if (scaled)
    for (int i = 0; i < m; ++i)
      factors.smallest_constraint = std::min(factors.smallest_constraint, constraint_scale[i]);
  return factors;
}
}  // namespace

ScaleFactors scale_factors(const FirstDerivatives& start, int n, int m, double* constraint_scale) {
  // The size arrives as a type whose value becomes the template argument.
  return dispatch_size(n, [&](auto size) {
    return scale_factors_sized<decltype(size)::value>(start, n, m, constraint_scale);
  });
}

void scale_start_values(double objective_scale, const double* constraint_scale, int n, int m,
                        Iterate& start, FirstDerivatives& derivatives) {
  // Multiplying in place means a second call would apply the factors twice. The multipliers in
  // start are not touched; the caller converts them with the ratio of the objective's factor to
  // the constraint's.
  start.f *= objective_scale;
  for (int j = 0; j < n; ++j) derivatives.objective_gradient[j] *= objective_scale;
  for (int i = 0; i < m; ++i) {
    start.c[i] *= constraint_scale[i];
    double* row = derivatives.jacobian.data() + static_cast<long>(i) * n;
    for (int j = 0; j < n; ++j) row[j] *= constraint_scale[i];
  }
}

}  // namespace solver::detail
