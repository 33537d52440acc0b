/*
 * Wraps a set of callbacks so that values and derivatives come back multiplied by the scale
 * factors. Each slot forwards its arguments to given_ and then multiplies the result in place,
 * leaving indices, counts and flags as they came. scale() has to run before a slot is called,
 * since given_ starts out null.
 */
#include "scaled_callbacks.hpp"

#include <algorithm>

namespace solver::detail {

namespace {
void multiply(double* values, int count, double factor) {
  for (int k = 0; k < count; ++k) values[k] *= factor;
}
}  // namespace

// The slots capture only `this`, so they are built once; scale() changes
// what they read.
ScaledCallbacks::ScaledCallbacks() {
  scaled_.evalf = [this](int n, const double* x, double& f, int& flag) {
    given_->evalf(n, x, f, flag);
    f *= objective_scale_;
  };
  scaled_.evalg = [this](int n, const double* x, double* g, int& flag) {
    given_->evalg(n, x, g, flag);
    multiply(g, n, objective_scale_);
  };
  scaled_.evalh = [this](int n, const double* x, int* hrow, int* hcol, double* hval, int& hnnz,
                         int lim, bool& lmem, int& flag) {
    given_->evalh(n, x, hrow, hcol, hval, hnnz, lim, lmem, flag);
    // The count comes straight from the callback, so it is checked before it bounds a loop: one
    // above lim would run past hval. The bad count itself is passed on for the caller to reject.
    if (!lmem && hnnz >= 0 && hnnz <= lim) multiply(hval, hnnz, objective_scale_);
  };
  scaled_.evalc = [this](int n, const double* x, int ind, double& c, int& flag) {
    given_->evalc(n, x, ind, c, flag);
    // Constraint numbers start at 1 here, so ind 1 reads factor 0.
    c *= constraint_scale_[static_cast<std::size_t>(ind - 1)];
  };
  scaled_.evaljac = [this](int n, const double* x, int ind, int* jcvar, double* jcval,
                           int& jcnnz, int lim, bool& lmem, int& flag) {
    given_->evaljac(n, x, ind, jcvar, jcval, jcnnz, lim, lmem, flag);
    if (!lmem && jcnnz >= 0 && jcnnz <= lim)
      multiply(jcval, jcnnz, constraint_scale_[static_cast<std::size_t>(ind - 1)]);
  };
  scaled_.evalhc = [this](int n, const double* x, int ind, int* hcrow, int* hccol, double* hcval,
                          int& hcnnz, int lim, bool& lmem, int& flag) {
    given_->evalhc(n, x, ind, hcrow, hccol, hcval, hcnnz, lim, lmem, flag);
    if (!lmem && hcnnz >= 0 && hcnnz <= lim)
      multiply(hcval, hcnnz, constraint_scale_[static_cast<std::size_t>(ind - 1)]);
  };
}

const Callbacks& ScaledCallbacks::scale(const Callbacks& given, double objective_scale,
                                        const double* constraint_scale, int m) {
  given_ = &given;
  objective_scale_ = objective_scale;
  // The factors are copied, so the caller's array may change afterwards; of `given` only the
  // address is kept.
  constraint_scale_.assign(constraint_scale, constraint_scale + m);
  return scaled_;
}

}  // namespace solver::detail
