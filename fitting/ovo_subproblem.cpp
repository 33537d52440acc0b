/*
 * Computes the scaled norms of the fit and supplies the solver with objective, constraint and
 * derivative values taken from a FitState. The capturing lambdas of ovo_callbacks pass the
 * solver's point and constraint number on to the myeval functions, together with the state.
 * Constraint value, gradient and Hessian are coded separately but describe one model, so a term
 * changed in myevalc must be carried into myevaljac and myevalhc. The state is read at call time
 * and has to stay fixed during a solve.
 */
#include "ovo_subproblem.hpp"

#include <cmath>

namespace fitting {

namespace {

// Running state of the scaled norm: the sum s of squares relative to scale.
class ScaledNormAccumulator {
 public:
  void add(double vj) {
    if (vj == 0.0) return;  // NaN compares unequal and is kept
    // Rescaling s keeps scale^2 * s equal to the sum of squares without squaring a large entry.
    // For (3, 4): 3 gives scale 3 and s = 1, then 4 gives scale 4 and s = 1 + 0.75^2 = 1.5625, so
    // the norm is 4 * 1.25 = 5.
    if (std::fabs(vj) > scale_) {
      const double t = scale_ / vj;
      s_ = 1.0 + s_ * (t * t);
      scale_ = std::fabs(vj);
    } else {
      // A NaN fails the comparison above and lands here, which makes s and the norm NaN.
      const double t = vj / scale_;
      s_ = s_ + t * t;
    }
  }
  double norm() const { return scale_ * std::sqrt(s_); }

 private:
  double scale_ = 1.0;
  double s_ = 0.0;
};

}  // namespace

double scaled_norm(std::span<const double> v) {
  ScaledNormAccumulator acc;
  for (const double vj : v) acc.add(vj);
  return acc.norm();
}

double scaled_distance(std::span<const double> p, std::span<const double> r) {
  ScaledNormAccumulator acc;
  for (std::size_t j = 0; j < p.size(); ++j) acc.add(p[j] - r[j]);
  return acc.norm();
}

namespace {

// The callbacks are written for any n: variables 1..n-1 are the parameters,
// variable n the auxiliary z. Constraint numbers count from 1.

void myevalf(int n, const double* x, double& f, int& flag) {
  flag = 0;
  f = x[n - 1];
}

void myevalg(int n, const double* /*x*/, double* g, int& flag) {
  flag = 0;
  for (int j = 0; j < n - 1; ++j) g[j] = 0.0;
  g[n - 1] = 1.0;
}

void myevalh(int /*n*/, const double* /*x*/, int* /*hrow*/, int* /*hcol*/, double* /*hval*/,
             int& hnnz, int /*lim*/, bool& lmem, int& flag) {
  flag = 0;
  lmem = false;
  hnnz = 0;
}

void myevalc(const FitState& state, int n, const double* x, int ind, double& c, int& flag) {
  flag = 0;
  // Gradients lie row after row, n - 1 entries each: with n = 4, constraint 2 starts at index 3.
  const double* g = &state.grad[static_cast<std::size_t>(ind - 1) * (n - 1)];
  double dot = 0.0;
  for (int k = 0; k < n - 1; ++k) dot = dot + (x[k] - state.xk[k]) * g[k];
  const double r = scaled_distance(std::span<const double>(x, n - 1),
                                   std::span<const double>(state.xk.data(), n - 1));
  // At x = xk with z = 0 every term vanishes, so c is 0 and the constraint holds there.
  c = (dot + (0.5 * state.sigma) * (r * r)) - x[n - 1];
}

void myevaljac(const FitState& state, int n, const double* x, int ind, int* jcvar, double* jcval,
               int& jcnnz, int lim, bool& lmem, int& flag) {
  flag = 0;
  lmem = false;
  jcnnz = n;
  // Tested before the first write, because the arrays have room for lim entries only.
  if (n > lim) {
    lmem = true;
    return;
  }
  const double* g = &state.grad[static_cast<std::size_t>(ind - 1) * (n - 1)];
  for (int j = 0; j < n; ++j) jcvar[j] = j + 1;
  for (int j = 0; j < n - 1; ++j) jcval[j] = g[j] + state.sigma * (x[j] - state.xk[j]);
  jcval[n - 1] = -1.0;
}

void myevalhc(const FitState& state, int n, int* hcrow, int* hccol, double* hcval, int& hcnnz,
              int lim, bool& lmem, int& flag) {
  flag = 0;
  lmem = false;
  hcnnz = n - 1;
  if (n - 1 > lim) {
    lmem = true;
    return;
  }
  // z enters the constraint linearly, so only the parameters have curvature, the same for every
  // constraint and point.
  for (int k = 0; k < n - 1; ++k) {
    hcrow[k] = k + 1;
    hccol[k] = k + 1;
    hcval[k] = state.sigma;
  }
}

}  // namespace

solver::Callbacks ovo_callbacks(const FitState& state) {
  solver::Callbacks cb;
  cb.evalf = myevalf;
  cb.evalg = myevalg;
  cb.evalh = myevalh;
  // Captured by reference, so new xk, grad or sigma values reach the next solve without rebuilding
  // the callbacks.
  cb.evalc = [&state](int n, const double* x, int ind, double& c, int& flag) {
    myevalc(state, n, x, ind, c, flag);
  };
  cb.evaljac = [&state](int n, const double* x, int ind, int* jcvar, double* jcval, int& jcnnz,
                        int lim, bool& lmem, int& flag) {
    myevaljac(state, n, x, ind, jcvar, jcval, jcnnz, lim, lmem, flag);
  };
  cb.evalhc = [&state](int n, const double* /*x*/, int /*ind*/, int* hcrow, int* hccol,
                       double* hcval, int& hcnnz, int lim, bool& lmem, int& flag) {
    myevalhc(state, n, hcrow, hccol, hcval, hcnnz, lim, lmem, flag);
  };
  // Combined forms: not provided.
  cb.evalfc = [](int, const double*, double&, int, double*, int& flag) { flag = -1; };
  cb.evalgjac = [](int, const double*, double*, int, int*, int*, double*, int&, int, bool&,
                   int& flag) { flag = -1; };
  cb.evalgjacp = [](int, const double*, double*, int, double*, double*, bool, bool&, int& flag) {
    flag = -1;
  };
  cb.evalhl = [](int, const double*, int, const double*, double, const double*, int*, int*,
                 double*, int&, int, bool&, int& flag) { flag = -1; };
  cb.evalhlp = [](int, const double*, int, const double*, double, const double*, const double*,
                  double*, bool&, int& flag) { flag = -1; };
  return cb;
}

}  // namespace fitting
