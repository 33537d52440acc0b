#pragma once
// A point of the solve and what belongs to it, and the first derivatives
// at a point. Buffers are sized by the largest problem seen; the counts n
// and m of the current problem say how much of them is in use.
#include <vector>

#include "problem.hpp"

namespace solver::detail {

struct Iterate {
  std::vector<double> x;       // n variables
  std::vector<double> lambda;  // m multipliers that go with x
  std::vector<double> c;       // m constraint values at x
  double f = 0.0;              // objective at x

  void resize(int n, int m);
  // f and c at x.
  void evaluate_values(Problem& problem);
  // Takes x, lambda, c and f of `from`.
  void assign(const Iterate& from, int n, int m);
};

struct FirstDerivatives {
  std::vector<double> objective_gradient;  // n values
  std::vector<double> jacobian;            // m rows of n: the constraint gradients

  void resize(int n, int m);
  void evaluate(Problem& problem, const double* x);
  // Row i of the Jacobian.
  const double* row(int i, int n) const { return jacobian.data() + static_cast<long>(i) * n; }
};

}  // namespace solver::detail
