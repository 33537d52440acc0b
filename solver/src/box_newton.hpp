#pragma once
// Minimises the augmented Lagrangian over the box by a projected Newton
// method (Bertsekas): variables at or within the current projected-gradient
// width of a bound, with the gradient pushing outwards, are fixed and moved
// by a scaled gradient step that the projection stops at the bound; the
// others take a Newton step with the exact second derivatives (shifted when
// not positive definite); an Armijo search along the projected path follows,
// with a projected-gradient step when the Newton direction gives no decrease.
// Projection puts variables exactly on their bounds.
#include <vector>

#include "kkt_measures.hpp"
#include "problem.hpp"

namespace solver::detail {

struct PenaltyState {
  const double* lambda_bar;       // multiplier estimates of the subproblem
  double rho;                     // penalty parameter
  const double* curvature_floor;  // weights for the Hessians of constraints whose mu is 0
                                  // (may be null: no such weights)
};

struct InnerResult {
  int iterations = 0;
  double pgnorm = 0.0;  // sup-norm of the projected gradient of Phi at the final x
  bool converged = false;
};

class BoxNewton {
 public:
  void reserve(int n, int m);
  // x in the box with f and c its objective and constraint values. On return
  // x, f, c and the accessors below describe the final point; the gradient
  // of Phi there is the Lagrangian gradient with multipliers mu.
  InnerResult minimise(Problem& problem, const Box& box, const PenaltyState& penalty,
                       double tolerance, int max_iterations, double* x, double& f, double* c);

  const double* multipliers() const { return mu_.data(); }
  const double* gradient() const { return g_.data(); }
  // Row i (n entries) is valid when in_penalty()[i] is set.
  const double* jacobian() const { return jac_.data(); }
  const char* in_penalty() const { return in_penalty_.data(); }

 private:
  bool line_search(Problem& problem, const Box& box, const PenaltyState& penalty, double phi,
                   bool extend, double* x, double& f, double* c, double& phi_out);

  int n_ = 0;
  int m_ = 0;
  std::vector<double> mu_, g_, jac_, h_, hf_, lf_, d_, gf_, xt_, ct_;
  std::vector<char> in_penalty_, free_;
  std::vector<int> free_index_;
};

}  // namespace solver::detail
