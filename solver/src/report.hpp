#pragma once
// The solver's report on standard output: three lines per call (four when
// the problem was scaled), plus one
// line per outer iteration and per finishing phase when the iteration
// output detail is above 0. Nothing is written when a file ".silent" exists
// in the working directory.
#include "method/kkt_measures.hpp"
#include "method/scaling.hpp"
#include "solver/algencan.hpp"

namespace solver::detail {

struct IterationCounts {
  int outer = 0;   // augmented Lagrangian iterations
  int inner = 0;   // projected Newton iterations, all subproblems
  int newton = 0;  // finishing KKT steps, all attempts
};

// Whether ".silent" exists in the working directory. A system call that
// costs about as much as a small solve, so callers look once per workspace.
bool silent_file_present();

class Report {
 public:
  Report(bool silent, int detail);
  void outer_iteration(int k, double rho, const KktMeasures& measures, int inner) const;
  void finish(const char* where, bool success, int steps, const KktMeasures& measures) const;
  void summary(int n, int m, const Outputs& outputs, const IterationCounts& counts,
               const ScaleFactors& scaling) const;

 private:
  bool enabled_;
  int detail_;
};

}  // namespace solver::detail
