#include "method/iterate.hpp"

#include <algorithm>

namespace solver::detail {

void Iterate::resize(int n, int m) {
  x.resize(static_cast<std::size_t>(n));
  lambda.resize(static_cast<std::size_t>(m));
  c.resize(static_cast<std::size_t>(m));
}

void Iterate::evaluate_values(Problem& problem) {
  f = problem.objective(x.data());
  for (int i = 0; i < problem.m(); ++i) c[i] = problem.constraint(x.data(), i);
}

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
  problem.objective_gradient(x, objective_gradient.data());
  for (int i = 0; i < problem.m(); ++i)
    problem.constraint_gradient(x, i, jacobian.data() + static_cast<long>(i) * n);
}

}  // namespace solver::detail
