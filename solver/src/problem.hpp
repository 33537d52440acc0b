#pragma once
// The problem as the solver sees it: the callbacks behind dense values,
// gradients and Hessians, with every protocol error turned into an
// EvaluationFailure carrying its inform code. Constraint numbers here count
// from 0; the callbacks get them from 1.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "solver/algencan.hpp"

namespace solver::detail {

struct EvaluationFailure {
  int inform;  // kEvaluationFailed or kNotEnoughRoom
};

class Problem {
 public:
  // Sizes the sparse buffers to the room; allocates only when they grow.
  void bind(const Callbacks& callbacks, int n, int m, std::span<const bool> equatn,
            int jacobian_room, int hessian_room);

  int n() const { return n_; }
  int m() const { return m_; }
  bool is_equality(int i) const { return equatn_[i]; }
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

  const Callbacks* callbacks_ = nullptr;
  int n_ = 0;
  int m_ = 0;
  const bool* equatn_ = nullptr;
  int jacobian_room_ = 0;
  int hessian_room_ = 0;
  // Left uninitialised: the callbacks write them before they are read, and
  // zero-filling a large room would cost more than the whole solve.
  std::size_t room_ = 0;
  std::unique_ptr<int[]> index1_;
  std::unique_ptr<int[]> index2_;
  std::unique_ptr<double[]> values_;
};

}  // namespace solver::detail
