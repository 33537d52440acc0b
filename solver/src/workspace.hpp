#pragma once
// What a Workspace holds: every buffer of a solve, grouped by the phase
// that uses it and sized by the largest problem seen so far, so that later
// calls of that size allocate nothing.
#include <vector>

#include "finish/kkt_finish.hpp"
#include "inner/box_newton.hpp"
#include "method/iterate.hpp"
#include "method/multiplier_estimate.hpp"
#include "method/scaling.hpp"
#include "problem.hpp"
#include "solver/algencan.hpp"

namespace solver {

struct Workspace::Impl {
  void reserve(int n, int m);

  detail::Problem problem;               // the callbacks behind dense, scaled values
  detail::Iterate current;               // the method's point, multipliers and values
  detail::FirstDerivatives derivatives;  // at the start, and at an ending short of a solution
  detail::ScaleFactors scaling;          // of the current solve
  std::vector<double> constraint_scale;  // sc_i of the current solve
  std::vector<double> lambda_bar;        // safeguarded estimates of the current subproblem
  std::vector<double> lambda_hat;        // least-squares multipliers
  std::vector<double> gradient;          // room for a Lagrangian or infeasibility gradient
  std::vector<double> hessian;           // room for the Lagrangian's Hessian, n x n
  std::vector<double> ulp;               // room for the units in the last place of x
  detail::MultiplierEstimate estimate;   // the least-squares multipliers' solver
  detail::BoxNewton inner;               // minimiser of the subproblems
  detail::KktFinish finish;              // the finishing Newton phase
  int n = 0;
  int m = 0;
  int silent = -1;  // ".silent" present: 1, absent: 0, not looked for yet: -1
};

// The solver's own way to a workspace's buffers.
struct WorkspaceAccess {
  using Buffers = Workspace::Impl;
  static Buffers& buffers(Workspace& workspace) { return *workspace.impl_; }
};

namespace detail {
using WorkspaceBuffers = WorkspaceAccess::Buffers;
}  // namespace detail

}  // namespace solver
