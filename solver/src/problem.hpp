#pragma once
// The problem as the solver sees it: the callbacks behind dense values,
// gradients and Hessians, multiplied by the scale factors of the objective
// and of each constraint, with every protocol error turned into an
// EvaluationFailure carrying its inform code. Constraint numbers here count
// from 0; the callbacks get them from 1.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "scaled_callbacks.hpp"
#include "solver/algencan.hpp"

namespace solver::detail {

struct EvaluationFailure {
  int inform;  // kEvaluationFailed or kNotEnoughRoom
};

class Problem {
 public:
  // Sizes the sparse buffers to the room (allocating only when they grow);
  // the problem is unscaled until set_scaling.
  void bind(const Callbacks& callbacks, int n, int m, std::span<const bool> equatn,
            int jacobian_room, int hessian_room);
  // From now on f is evaluated as objective_scale f and c_i as
  // constraint_scale[i] c_i (m factors), with their derivatives, through
  // scaled callbacks (an unscaled problem calls the given ones directly).
  void set_scaling(double objective_scale, const double* constraint_scale);

  int n() const { return n_; }
  int m() const { return m_; }
  const bool* equatn() const { return equatn_; }

  double objective(const double* x);
  void objective_gradient(const double* x, double* g);
  double constraint(const double* x, int i);
  void constraint_gradient(const double* x, int i, double* row);  // dense, n entries
  // h += weight * Hessian (full symmetric n x n); weight 0 skips the call.
  void add_objective_hessian(const double* x, double weight, double* h);
  void add_constraint_hessian(const double* x, int i, double weight, double* h);

 private:
  void check_flag(int flag) const;
  void check_sparse(int count, int lim, bool lmem) const;
  void add_triangle(int count, double weight, double* h) const;

  const Callbacks* given_ = nullptr;      // the caller's callbacks
  const Callbacks* callbacks_ = nullptr;  // the ones evaluated: given_ or scaled_'s
  int n_ = 0;
  int m_ = 0;
  const bool* equatn_ = nullptr;
  int jacobian_room_ = 0;
  int hessian_room_ = 0;
  ScaledCallbacks scaled_;  // what callbacks_ points to once the problem is scaled
  // Left uninitialised: the callbacks write them before they are read, and
  // zero-filling a large room would cost more than the whole solve.
  std::size_t room_ = 0;
  std::unique_ptr<int[]> index1_;
  std::unique_ptr<int[]> index2_;
  std::unique_ptr<double[]> values_;
};

}  // namespace solver::detail
