#pragma once
// OVO subproblems drawn from a fixed-seed generator of our own (splitmix64),
// so that the same subproblems come out on every platform and library
// version.
#include <cstdint>

#include "ovo_problem.hpp"

namespace solver_test {

class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();  // in [0, 1), 53 random bits

 private:
  std::uint64_t state_;
};

// A subproblem with m rows whose entries have magnitudes between scale/10
// and scale. Each parameter of xk is either 0 (on its bound) or between 0.01
// and 1; each column of the rows has mixed signs, or one sign throughout
// (for a parameter on its bound: the rows all push it into the bound, or all
// away from it).
OvoProblem generated_ovo(double scale, double sigma, int m, std::uint64_t seed);

}  // namespace solver_test
