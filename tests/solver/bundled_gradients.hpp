#pragma once
// The gradients of the sample errors of the bundled survey table at each
// disease's starting point, as the fitting program forms them, kept in a
// fixture file (hex-float, bit exact) so that the solver's tests pose the
// program's real subproblems without linking the program. A test of the
// fitting program checks that the fixture equals what it computes.
#include <array>
#include <string>
#include <vector>

#include "ovo_problem.hpp"

namespace solver_test {

constexpr int kBundledSamples = 29;

struct BundledGradients {
  std::array<std::array<double, 3>, 3> xk{};  // starting point of measles, mumps, rubella
  std::array<std::vector<double>, 3> rows;    // per disease, kBundledSamples rows of 3
};

// Read once from the fixture file.
const BundledGradients& bundled_gradients();

// The fixture file's text for `gradients`.
std::string bundled_gradients_text(const BundledGradients& gradients);

// The subproblem of `disease` (0 measles, 1 mumps, 2 rubella) at its
// starting point with the rows of samples 1..m.
OvoProblem bundled_ovo(int disease, int m, double sigma);

}  // namespace solver_test
