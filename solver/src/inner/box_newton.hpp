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

#include "method/kkt_measures.hpp"
#include "problem.hpp"

namespace solver::detail {

struct PenaltyState {
  const double* lambda_bar;       // multiplier estimates of the subproblem
  double rho;                     // penalty parameter
  const double* curvature_floor;  // weights for the Hessians of constraints whose mu is 0
                                  // (may be null: no such weights)
};

struct InnerResult {
  int iterations = 0;   // Newton or gradient steps taken
  double pgnorm = 0.0;  // sup-norm of the projected gradient of Phi at the final x
};

class BoxNewton {
 public:
  void reserve(int n, int m);
  // x in the box with f and c its objective and constraint values. On return
  // x, f, c and the accessors below describe the final point; the gradient
  // of Phi there is the Lagrangian gradient with multipliers mu.
  InnerResult minimise(Problem& problem, const Box& box, const PenaltyState& penalty,
                       double tolerance, int max_iterations, double* x, double& f, double* c);

  const double* multipliers() const { return at_x_.mu.data(); }
  // Row i (n entries) is valid when in_penalty()[i] is set.
  const double* jacobian() const { return at_x_.jacobian.data(); }
  const char* in_penalty() const { return at_x_.in_penalty.data(); }

 private:
  // What the iteration knows at its current x.
  struct AtX {
    std::vector<double> mu;          // first-order multipliers
    std::vector<char> in_penalty;    // constraint i has a term in Phi near x
    std::vector<double> jacobian;    // gradients of the constraints in the penalty, rows of n
    std::vector<double> gradient;    // gradient of Phi
    std::vector<double> hessian;     // Hessian model of Phi, n x n
  };
  // The step's linear algebra on the free variables.
  struct FreeSystem {
    std::vector<char> is_free;       // per variable
    std::vector<int> index;          // the free variables, in order
    std::vector<double> hessian;     // the model restricted to them
    std::vector<double> factor;      // its (shifted) Cholesky factor
    std::vector<double> solution;    // Newton step on them
  };
  // A point on the projected path and its values.
  struct PathPoint {
    std::vector<double> x;
    std::vector<double> c;
  };

  void gradient_of_phi(Problem& problem, const PenaltyState& penalty, const double* x,
                       const double* c);
  void hessian_model(Problem& problem, const PenaltyState& penalty, const double* x);
  // Fills direction_; returns whether it is a Newton direction and sets
  // the shift that the factorisation needed.
  bool newton_direction(const Box& box, const double* x, double pgnorm, double& shift);
  void scaled_gradient_direction();
  bool line_search(Problem& problem, const Box& box, const PenaltyState& penalty, double phi,
                   bool extend, double* x, double& f, double* c, double& phi_out);
  // Evaluates P(x + t d): whether it is an Armijo point.
  bool path_trial(Problem& problem, const Box& box, const PenaltyState& penalty, double phi,
                  double t, const double* x, double& ft, double& phit);

  int n_ = 0;
  int m_ = 0;
  AtX at_x_;
  FreeSystem free_;
  std::vector<double> direction_;
  PathPoint trial_;
};

}  // namespace solver::detail
