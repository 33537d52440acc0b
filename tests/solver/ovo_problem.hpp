#pragma once
// The OVO proximal subproblem written from its formula, for the solver's
// tests:
//
//   minimise z  subject to  c_i = g_i . d + (sigma/2) ||d||^2 - z <= 0  (i = 1..m),
//   0 <= p_j <= 1e20 (j = 1..3),  -1e20 <= z <= 0,   d = p - xk,
//
// with x = (p, z). The callbacks give the solver what it asks for (six
// slots); ||d||^2 is the plain sum of squares.
#include <array>
#include <vector>

#include "solver/algencan.hpp"

namespace solver_test {

struct OvoProblem {
  std::array<double, 3> xk{};
  std::vector<double> grad;  // m rows of 3, row i belongs to constraint i
  double sigma = 0.1;

  int m() const { return static_cast<int>(grad.size() / 3); }
  // c_i at x (4 values), i from 0.
  double constraint(const double* x, int i) const;
};

// Callbacks over `problem`, which must outlive them. They do not allocate.
solver::Callbacks ovo_problem_callbacks(const OvoProblem& problem);

// The bounds of x = (p, z).
const std::vector<double>& ovo_lower_bounds();
const std::vector<double>& ovo_upper_bounds();

struct OvoRun {
  std::vector<double> x;
  std::vector<double> lambda;
  solver::Outputs outputs;
};

// One solve with the fitting program's settings from x and lambda.
OvoRun solve_ovo(const OvoProblem& problem, std::vector<double> x, std::vector<double> lambda,
                 solver::Workspace& workspace);

// The OVO method's first trial of an outer iteration: x = (xk, 0), lambda = 0.
OvoRun solve_ovo_cold(const OvoProblem& problem, solver::Workspace& workspace);

}  // namespace solver_test
