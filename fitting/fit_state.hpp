#pragma once
// The OVO fit state: owned by the main program for the whole run, filled by
// the OVO method, read (xk, grad, sigma only) by the subproblem callbacks.
#include <vector>

namespace fitting {

struct FitState {
  std::vector<double> xk;       // current point (a, b, c)
  std::vector<double> xtrial;   // trial point: the parameters of the solver's last point
  std::vector<double> faux;     // errors of all samples at the point evaluated last, sorted
  std::vector<double> indices;  // sample numbers (as reals) carried along by the sort
  double fxk = 0.0;             // order value at xk
  double fxtrial = 0.0;         // order value at xtrial
  std::vector<int> idelta;      // index set: entries 0..m-1 sample numbers, the rest 0
  int m = 0;                    // size of the index set = number of constraints
  double sigma = 0.0;           // proximal weight of the current trial
  // Per outer iteration: m rows of (n - 1) gradient entries, row-major; row i
  // is the gradient at xk of the error of sample idelta[i].
  std::vector<double> grad;
  std::vector<double> x;         // solver variables: a, b, c, then the auxiliary z
  std::vector<double> opt_cond;  // optimality vector
  std::vector<double> nu_l;      // its lower-bound part
  std::vector<double> nu_u;      // its upper-bound part
};

}  // namespace fitting
