#pragma once
// The safeguarded augmented Lagrangian method on the workspace's current
// iterate: the start (with the scaling of the problem), the outer
// iterations with their multiplier and penalty updates, the stopping
// tests, and the hand-over to the finishing Newton phase.
#include "finish/kkt_finish.hpp"
#include "report.hpp"
#include "solver/algencan.hpp"
#include "workspace.hpp"

namespace solver::detail {

struct MethodResult {
  int inform = kSolved;
  KktMeasures measures;  // of the scaled problem at the returned point
};

class AugmentedLagrangian {
 public:
  // The workspace's current iterate holds the start: x in the box and the
  // multipliers safeguarded; the problem is bound with unit scale factors.
  AugmentedLagrangian(WorkspaceBuffers& workspace, const Settings& settings, const Box& box,
                      const Report& report, IterationCounts& counts);
  // Leaves the result in the workspace's current iterate, its multipliers
  // those of the scaled problem.
  MethodResult run();

 private:
  MethodResult run_from_start();
  bool evaluate_start();
  void scale_problem();
  void choose_start_multipliers();
  bool finish(bool from_start, bool trial, FinishResult& result);
  MethodResult outer_iterations();
  void record_subproblem(int k, int inner_iterations, double pgnorm);
  bool solved_here();
  bool infeasible_stationary() const;
  void update_penalty(int k);
  MethodResult ending(int inform);
  bool adopt_least_squares_multipliers();
  double rounding_floor();
  KktMeasures measures_with(const double* lambda);
  void estimate_multipliers(double active_width);

  WorkspaceBuffers& w_;
  const Settings& settings_;
  const Box& box_;
  const Report& report_;
  IterationCounts& counts_;
  const FinishTolerances finish_tolerances_;
  const int n_;
  const int m_;
  const bool* equatn_;
  KktMeasures measures_;                       // of the current iterate
  double rho_ = 0.0;                           // penalty parameter
  const double* curvature_floor_ = nullptr;    // see PenaltyState
  double inner_tolerance_ = 0.0;
  double previous_infeasibility_ = 0.0;        // feasibility-complementarity of the last iteration
  bool in_outer_iterations_ = false;
};

}  // namespace solver::detail
