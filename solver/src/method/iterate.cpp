/*
 * Runs the problem's callbacks into preallocated vectors and copies iterates between them.
 * Evaluation and assignment never grow a vector, so resize must come first with counts at least as
 * large.
 */
#include "method/iterate.hpp"

#include <algorithm>

namespace solver::detail {

void Iterate::resize(int n, int m) {
  x.resize(static_cast<std::size_t>(n));
  lambda.resize(static_cast<std::size_t>(m));
  c.resize(static_cast<std::size_t>(m));
}

// The callbacks could, for all the compiler knows, change this iterate:
// the pointers and the count are taken once, not at every constraint.
void Iterate::evaluate_values(Problem& problem) {
  const int m = problem.m();
  const double* point = x.data();
  double* values = c.data();
  f = problem.objective(point);
  for (int i = 0; i < m; ++i) values[i] = problem.constraint(point, i);
}

// Only the first n and m entries are copied, so the two iterates may differ in buffer length;
// entries beyond them keep their old values.
void Iterate::assign(const Iterate& from, int n, int m) {
  std::copy(from.x.begin(), from.x.begin() + n, x.begin());
  std::copy(from.lambda.begin(), from.lambda.begin() + m, lambda.begin());
  std::copy(from.c.begin(), from.c.begin() + m, c.begin());
  f = from.f;
}

void FirstDerivatives::resize(int n, int m) {
  objective_gradient.resize(static_cast<std::size_t>(n));
  jacobian.resize(static_cast<std::size_t>(m) * static_cast<std::size_t>(n));
}

void FirstDerivatives::evaluate(Problem& problem, const double* x) {
  const int n = problem.n();
  const int m = problem.m();
  double* row = jacobian.data();
  problem.objective_gradient(x, objective_gradient.data());
  // Rows are packed by the current n, not by buffer capacity: with n = 3, constraint 2 starts at
  // entry 6.
  for (int i = 0; i < m; ++i, row += n) problem.constraint_gradient(x, i, row);
}

}  // namespace solver::detail
