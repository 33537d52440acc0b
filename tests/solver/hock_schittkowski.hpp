#pragma once
// Hock and Schittkowski's problems 21, 35, 71 and 76 with their published
// solutions.
#include <string>
#include <vector>

#include "dense_problem.hpp"

namespace solver_test {

struct KnownSolution {
  std::string name;
  DenseProblem problem;
  std::vector<double> x_star;
  double f_star;
};

KnownSolution hs21();
KnownSolution hs35();
KnownSolution hs71();
KnownSolution hs76();

}  // namespace solver_test
