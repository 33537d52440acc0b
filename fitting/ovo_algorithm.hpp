#pragma once
// One robust fit: minimises the q-th smallest sample error (the order value)
// by proximal subproblems on the index set of near-order-value samples, and
// reports the noutliers samples with the largest errors at the end.
#include <span>

#include "fit_state.hpp"
#include "textio/fatal_error.hpp"
#include "solver_setup.hpp"

namespace fitting {

// Constants of the method.
inline constexpr double kAlpha = 1.0e-8;   // sufficient-decrease constant
inline constexpr double kEpsilon = 1.0e-4;  // tolerance on the optimality measure
inline constexpr int kMaxIter = 10000;      // outer iterations of one fit
inline constexpr int kMaxIterSub = 100;     // trials of one outer iteration
inline constexpr int kSortFlag = 2;         // increasing, companion carried

// Settings handed in by the caller.
struct OvoSettings {
  double delta;   // width of the index set around the order value
  double sigmin;  // proximal weight at the start of every outer iteration
  double gamma;   // growth of the proximal weight after a rejected trial
};

// What a fit hands back besides the final point (state.xk == state.xtrial)
// and its outliers.
struct FitResult {
  double fovo = 0.0;   // final order value
  int iterations = 0;  // outer iterations
  int n_eval = 0;      // order-value evaluations: 1 + the subproblems solved
};

// An order index q outside 1 to samples: the fit cannot keep q samples.
class OrderIndexError : public textio::FatalError {
 public:
  using textio::FatalError::FatalError;
};

// The starting point is read from state.xk. t and y hold the samples'
// ages and observed proportions; outliers receives noutliers sample numbers,
// the largest error last. A q outside 1..samples throws OrderIndexError
// after the first sort, before the table is printed.
FitResult ovo_algorithm(int q, int noutliers, std::span<const double> t, std::span<const double> y,
                        int samples, int n, const OvoSettings& settings, std::span<int> outliers,
                        FitState& state, SolverSetup& setup);

}  // namespace fitting
