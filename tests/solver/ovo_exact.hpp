#pragma once
// The exact solution of the OVO subproblem
//
//   minimise z  s.t.  g_i . d + (sigma/2) ||d||^2 - z <= 0,  xk + d >= 0,  z <= 0,
//
// computed independently of the solver through its dual: for multipliers mu
// on the simplex the minimiser over the bounds is the projection
// d(mu) = P_[0,inf)(xk - gbar/sigma) - xk with gbar = sum mu_i g_i, and the
// concave dual is maximised exactly by trying every support of mu (at most
// one more sample than free parameters) and every set of parameters held at
// 0, solving the linear optimality conditions of each in extended
// precision, and keeping the one that satisfies all of them. A start that is
// a solution (0 inside the hull of the rows) is recognised first, with d = 0
// exactly.
#include <array>
#include <vector>

namespace solver_test {

struct OvoExact {
  std::array<double, 3> d{};      // step
  std::array<double, 3> x{};      // xk + d, rounded once from extended precision
  std::array<bool, 3> at_bound{};  // parameter held at 0
  double z = 0.0;                  // optimal value max_i g_i . d + (sigma/2)||d||^2
  std::array<double, 3> gbar{};    // sum mu_i g_i at the dual solution
  std::vector<double> mu;          // a dual solution (on the simplex)
  bool stationary = false;        // d = 0 exactly (0 inside the hull of the rows)
  bool found = false;
};

// grad: m rows of 3. Requires m >= 1.
OvoExact exact_ovo_solution(const std::array<double, 3>& xk, const std::vector<double>& grad,
                            int m, double sigma);

}  // namespace solver_test
