#pragma once
// The callbacks of the scaled problem: slots 1 to 6 of the given callbacks
// with their values multiplied by the objective's factor sf or by
// constraint i's factor sc_i. An unscaled problem is evaluated through the
// given callbacks directly and pays nothing for this.
#include <vector>

#include "solver/algencan.hpp"

namespace solver::detail {

class ScaledCallbacks {
 public:
  ScaledCallbacks();
  ScaledCallbacks(const ScaledCallbacks&) = delete;
  ScaledCallbacks& operator=(const ScaledCallbacks&) = delete;

  // The callbacks of `given` scaled by sf and the m factors sc_i; valid
  // while `given` lives and until the next call.
  const Callbacks& scale(const Callbacks& given, double objective_scale,
                         const double* constraint_scale, int m);

 private:
  Callbacks scaled_;
  const Callbacks* given_ = nullptr;
  double objective_scale_ = 1.0;
  std::vector<double> constraint_scale_;
};

}  // namespace solver::detail
