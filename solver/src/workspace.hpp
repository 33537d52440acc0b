#pragma once
// What a Workspace holds: every buffer of a solve, sized by the largest
// problem seen so far, so that later calls of that size allocate nothing.
#include <vector>

#include "box_newton.hpp"
#include "kkt_finish.hpp"
#include "multiplier_estimate.hpp"
#include "problem.hpp"
#include "solver/algencan.hpp"

namespace solver {

struct Workspace::Impl {
  void reserve(int n, int m);

  detail::Problem problem;
  detail::BoxNewton inner;
  detail::KktFinish finish;
  detail::MultiplierEstimate estimate;
  std::vector<double> c;             // constraint values at the current x
  std::vector<double> lambda_bar;    // multiplier estimates of the current subproblem
  std::vector<double> lambda;        // multipliers that go with the current x
  std::vector<double> lambda_hat;    // least-squares multipliers at the start
  std::vector<double> trial_x;       // the finishing phase's point
  std::vector<double> trial_lambda;  // and multipliers
  std::vector<double> trial_c;
  std::vector<double> gradient;      // Lagrangian or infeasibility gradient
  std::vector<double> objective_gradient;  // at the start
  std::vector<double> jacobian;      // all constraint gradients at the start
  int n = 0;
  int m = 0;
  int silent = -1;  // ".silent" present: 1, absent: 0, not looked for yet: -1
};

}  // namespace solver
