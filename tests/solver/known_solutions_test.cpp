// The solver on Hock and Schittkowski's problems 21, 35, 71 and 76: the
// published solutions, inform 0, and the KKT conditions checked here from
// the problem functions rather than from the solver's own measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hock_schittkowski.hpp"

namespace {

using solver_test::KnownSolution;

class KnownSolutions : public ::testing::TestWithParam<KnownSolution (*)()> {};

TEST_P(KnownSolutions, ReachesThePublishedSolutionWithKktResidualsBelowTolerance) {
  const KnownSolution ks = GetParam()();
  const auto& p = ks.problem;
  const solver_test::Run run = solver_test::run_solver(p, solver_test::standard_settings());
  SCOPED_TRACE(ks.name);

  EXPECT_EQ(run.outputs.inform, solver::kSolved);
  for (int j = 0; j < p.n; ++j)
    EXPECT_NEAR(run.x[j], ks.x_star[j], 1e-7 * std::max(1.0, std::fabs(ks.x_star[j]))) << j;
  EXPECT_NEAR(run.outputs.f, ks.f_star, 1e-7 * std::max(1.0, std::fabs(ks.f_star)));
  EXPECT_EQ(run.outputs.f, p.f(run.x.data()));

  // Feasibility, multiplier signs and complementarity.
  double infeasibility = 0.0;
  double complementarity = 0.0;
  for (int i = 0; i < p.m; ++i) {
    const double c = p.c(run.x.data(), i);
    if (p.equality[i]) {
      infeasibility = std::max(infeasibility, std::fabs(c));
    } else {
      infeasibility = std::max(infeasibility, std::max(c, 0.0));
      EXPECT_GE(run.lambda[i], 0.0) << i;
      complementarity = std::max(complementarity, std::fabs(std::min(-c, run.lambda[i])));
    }
  }
  EXPECT_LE(infeasibility, 1e-8);
  EXPECT_LE(complementarity, 1e-8);

  // Projected gradient of the Lagrangian over the bounds; x within them.
  std::vector<double> g(p.n), row(p.n);
  p.grad(run.x.data(), g.data());
  for (int i = 0; i < p.m; ++i) {
    p.cgrad(run.x.data(), i, row.data());
    for (int j = 0; j < p.n; ++j) g[j] += run.lambda[i] * row[j];
  }
  for (int j = 0; j < p.n; ++j) {
    ASSERT_GE(run.x[j], p.l[j]);
    ASSERT_LE(run.x[j], p.u[j]);
    const double moved = std::clamp(run.x[j] - g[j], p.l[j], p.u[j]);
    EXPECT_LE(std::fabs(moved - run.x[j]), 1e-8) << j;
  }
  EXPECT_LE(run.outputs.cnorm, 1e-8);
  EXPECT_LE(run.outputs.snorm, 1e-8);
  EXPECT_LE(run.outputs.nlpsupn, 1e-8);

  // A variable that the solution holds on a bound is exactly on it.
  for (int j = 0; j < p.n; ++j) {
    if (ks.x_star[j] == p.l[j]) {
      EXPECT_EQ(run.x[j], p.l[j]) << j;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(HockSchittkowski, KnownSolutions,
                         ::testing::Values(&solver_test::hs21, &solver_test::hs35,
                                           &solver_test::hs71, &solver_test::hs76));

// HS21's start (-1, -1) lies outside the bounds and is projected first; a
// start inside them gives the same solution.
TEST(KnownSolutionsStart, OutsideTheBoundsIsProjected) {
  const KnownSolution ks = solver_test::hs21();
  const auto outside = solver_test::run_solver(ks.problem, solver_test::standard_settings());
  const auto inside = solver_test::run_solver(ks.problem, solver_test::standard_settings(), {},
                                              {2.0, -1.0});
  EXPECT_EQ(outside.outputs.inform, solver::kSolved);
  EXPECT_EQ(inside.outputs.inform, solver::kSolved);
  EXPECT_EQ(outside.x[0], 2.0);
  EXPECT_NEAR(outside.x[1], inside.x[1], 1e-12);
}

}  // namespace
