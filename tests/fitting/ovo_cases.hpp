#pragma once
// OVO subproblems from the bundled survey table: the gradients of the sample
// errors at a disease's starting point, as the fitting program forms them.
#include <array>
#include <string>
#include <vector>

#include "fit_state.hpp"

namespace solver_test {

struct Survey {
  std::vector<double> age;
  std::array<std::vector<double>, 3> observed;  // measles, mumps, rubella
};

// The bundled data/seropositives.txt.
const Survey& bundled_survey();

// Starting points (a, b, c) of measles, mumps and rubella.
std::array<double, 3> starting_point(int disease);

// Fit state for the subproblem at xk = starting_point(disease) with the
// gradients of the given samples (numbers from 1), proximal weight sigma.
fitting::FitState ovo_state(int disease, const std::vector<int>& samples, double sigma);

// Samples 1..m.
std::vector<int> first_samples(int m);

// The OVO method's index set at the starting point: the samples whose error
// is within delta of the q-th smallest.
std::vector<int> index_set(int disease, int q, double delta);

// The first `count` samples whose gradient has a negative a-component at the
// starting point (0 is then outside the hull of the rows).
std::vector<int> samples_with_negative_a(int disease, int count);

}  // namespace solver_test
