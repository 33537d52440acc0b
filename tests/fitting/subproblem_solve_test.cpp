// The OVO subproblem as the fitting program poses it (its own callbacks,
// gradients of the model's sample errors at the starting points on the
// bundled survey), solved cold and warm, against its exact solution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "dense_problem.hpp"
#include "ovo_cases.hpp"
#include "ovo_exact.hpp"
#include "ovo_subproblem.hpp"

namespace {

using solver_test::Flags;
using solver_test::OvoExact;

constexpr int kN = 4;
constexpr double kInf = 1e20;
// Relative to the step: the nearly parallel gradients of neighbouring ages
// make some index sets ill-conditioned, and double precision then leaves
// errors of some 1e-12 of the step.
constexpr double kStepTolerance = 1e-10;

double ulp(double v) {
  const double a = std::fabs(v);
  return std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
}

// One solve of the subproblem of `state`, counting objective evaluations
// (one per point the solver evaluates).
struct OvoSolve {
  std::vector<double> x;
  std::vector<double> lambda;
  solver::Outputs outputs;
  int points = 0;
};

OvoSolve solve(const fitting::FitState& state, std::vector<double> x, std::vector<double> lambda,
               solver::Workspace& workspace) {
  OvoSolve s;
  s.x = std::move(x);
  s.lambda = std::move(lambda);
  solver::Callbacks cb = fitting::ovo_callbacks(state);
  const auto evalf = cb.evalf;
  cb.evalf = [&s, evalf](int n, const double* x, double& f, int& flag) {
    ++s.points;
    evalf(n, x, f, flag);
  };
  const std::vector<double> l = {0.0, 0.0, 0.0, -kInf};
  const std::vector<double> u = {kInf, kInf, kInf, 0.0};
  const Flags no(std::vector<int>(static_cast<std::size_t>(state.m), 0));
  solver::algencan(cb, solver_test::standard_settings(), kN, s.x, l, u, state.m, s.lambda,
                   no.span(), no.span(), solver_test::six_slots_coded(), false, s.outputs,
                   workspace);
  return s;
}

OvoSolve solve_cold(const fitting::FitState& state, solver::Workspace& workspace) {
  return solve(state, {state.xk[0], state.xk[1], state.xk[2], 0.0},
               std::vector<double>(static_cast<std::size_t>(state.m), 0.0), workspace);
}

OvoExact exact_for(const fitting::FitState& state) {
  return solver_test::exact_ovo_solution({state.xk[0], state.xk[1], state.xk[2]}, state.grad,
                                         state.m, state.sigma);
}

// The solve's point and multipliers against the exact solution: the
// parameters to a few units in the last place (a bound exactly), z to the
// accuracy that rounding of the parameters allows, the multipliers through
// what the OVO method uses of them (sum lambda_i g_i and sum lambda_i).
void expect_matches_exact(const fitting::FitState& state, const OvoSolve& s, const OvoExact& e) {
  ASSERT_TRUE(e.found);
  EXPECT_EQ(s.outputs.inform, solver::kSolved);
  double dmax = 0.0;
  double gmax = 0.0;
  double xmax = 0.0;
  for (int j = 0; j < 3; ++j) {
    dmax = std::max(dmax, std::fabs(e.d[j]));
    xmax = std::max(xmax, std::fabs(e.x[j]));
  }
  for (const double g : state.grad) gmax = std::max(gmax, std::fabs(g));
  for (int j = 0; j < 3; ++j) {
    if (e.at_bound[j]) {
      EXPECT_EQ(s.x[j], 0.0) << "parameter " << j << " must be exactly on its bound";
    } else if (e.stationary) {
      EXPECT_LE(std::fabs(s.x[j] - state.xk[j]), 2.0 * ulp(state.xk[j]))
          << "a start that solves the problem moves by rounding only, parameter " << j;
    } else {
      EXPECT_LE(std::fabs(s.x[j] - e.x[j]), kStepTolerance * dmax + 16.0 * ulp(e.x[j])) << j;
    }
  }
  const double ztol = 1e-12 * std::fabs(e.z) + 16.0 * gmax * ulp(xmax);
  EXPECT_LE(std::fabs(s.x[3] - e.z), ztol) << "z " << s.x[3] << " exact " << e.z;
  EXPECT_LE(s.x[3], 0.0);

  double sum = 0.0;
  std::array<double, 3> gbar{0.0, 0.0, 0.0};
  for (int i = 0; i < state.m; ++i) {
    EXPECT_GE(s.lambda[i], 0.0) << i;
    sum += s.lambda[i];
    for (int j = 0; j < 3; ++j) gbar[j] += s.lambda[i] * state.grad[i * 3 + j];
  }
  if (e.stationary) {
    EXPECT_GE(sum, 1.0 - 1e-10);
  } else {
    EXPECT_NEAR(sum, 1.0, 1e-10);
  }
  for (int j = 0; j < 3; ++j) {
    if (e.at_bound[j]) continue;
    const double tol = state.sigma * (kStepTolerance * dmax + 16.0 * ulp(e.x[j])) + 1e-10 * gmax;
    EXPECT_NEAR(gbar[j], e.stationary ? 0.0 : e.gbar[j], tol) << "sum lambda_i g_i, component " << j;
  }
}

struct OvoCase {
  std::string name;
  int disease;
  std::vector<int> samples;
};

void PrintTo(const OvoCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> five_repeated_to_29() {
  std::vector<int> v;
  for (int i = 0; i < 29; ++i) v.push_back(1 + i % 5);
  return v;
}

std::vector<OvoCase> ovo_cases() {
  static const char* const kDisease[] = {"measles", "mumps", "rubella"};
  std::vector<OvoCase> cases;
  for (int d = 0; d < 3; ++d) {
    const std::string n = kDisease[d];
    cases.push_back({n + "_sample1", d, {1}});
    cases.push_back({n + "_sample29", d, {29}});
    cases.push_back({n + "_samples1to3", d, solver_test::first_samples(3)});
    cases.push_back({n + "_samples1to5", d, solver_test::first_samples(5)});
    cases.push_back({n + "_indexset_q19", d, solver_test::index_set(d, 19, 0.0005)});
    cases.push_back({n + "_indexset_q23", d, solver_test::index_set(d, 23, 0.0005)});
    cases.push_back({n + "_ten_negative_a", d, solver_test::samples_with_negative_a(d, 10)});
    cases.push_back({n + "_all29", d, solver_test::first_samples(29)});
    cases.push_back({n + "_five_repeated_to_29", d, five_repeated_to_29()});
  }
  return cases;
}

class OvoSubproblem : public ::testing::TestWithParam<std::tuple<OvoCase, double>> {};

TEST_P(OvoSubproblem, ColdStartMatchesTheExactSolution) {
  const auto& [c, sigma] = GetParam();
  const fitting::FitState state = solver_test::ovo_state(c.disease, c.samples, sigma);
  solver::Workspace workspace;
  const OvoSolve s = solve_cold(state, workspace);
  expect_matches_exact(state, s, exact_for(state));
}

// The OVO method's next trial: sigma times 5, started from the previous
// trial's point and multipliers.
TEST_P(OvoSubproblem, WarmStartAfterARejectedTrialMatchesTheExactSolution) {
  const auto& [c, sigma] = GetParam();
  fitting::FitState state = solver_test::ovo_state(c.disease, c.samples, sigma);
  solver::Workspace workspace;
  const OvoSolve previous = solve_cold(state, workspace);
  state.sigma = sigma * 5.0;
  const OvoSolve cold = solve_cold(state, workspace);
  const OvoSolve warm = solve(state, previous.x, previous.lambda, workspace);
  expect_matches_exact(state, warm, exact_for(state));
  EXPECT_LE(warm.points, cold.points + 2);
}

// Started from its own solution and multipliers, a solve converges at once:
// it evaluates the start and at most one more point and moves by rounding.
TEST_P(OvoSubproblem, WarmStartFromTheSolutionConvergesAtOnce) {
  const auto& [c, sigma] = GetParam();
  const fitting::FitState state = solver_test::ovo_state(c.disease, c.samples, sigma);
  solver::Workspace workspace;
  const OvoSolve first = solve_cold(state, workspace);
  const OvoSolve again = solve(state, first.x, first.lambda, workspace);
  EXPECT_EQ(again.outputs.inform, solver::kSolved);
  EXPECT_LE(again.points, 3);
  // Moves by rounding only: a few units in the last place, or no more than
  // the accuracy of the first solve (relative to its step).
  double dmax = std::fabs(first.x[3]);
  for (int j = 0; j < 3; ++j) dmax = std::max(dmax, std::fabs(first.x[j] - state.xk[j]));
  for (int j = 0; j < kN; ++j)
    EXPECT_LE(std::fabs(again.x[j] - first.x[j]), 4.0 * ulp(first.x[j]) + kStepTolerance * dmax) << j;
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<OvoCase, double>>& info) {
  const double sigma = std::get<1>(info.param);
  const int exponent = static_cast<int>(std::lround(std::log10(sigma)));
  return std::get<0>(info.param).name + "_sigma1e" + (exponent < 0 ? "m" : "") +
         std::to_string(std::abs(exponent));
}

INSTANTIATE_TEST_SUITE_P(Survey, OvoSubproblem,
                         ::testing::Combine(::testing::ValuesIn(ovo_cases()),
                                            ::testing::Values(0.1, 10.0, 1e4, 1e6, 1e9)),
                         case_name);

// Real index sets hold many samples and the start is often a solution.
TEST(OvoSubproblemCases, IncludeLargeIndexSetsAndStationaryStarts) {
  EXPECT_GE(solver_test::index_set(0, 19, 0.0005).size(), 20u);
  const fitting::FitState all = solver_test::ovo_state(0, solver_test::first_samples(29), 0.1);
  EXPECT_TRUE(exact_for(all).stationary);
}

// No constraint: z goes to its bound -1e20 and the parameters stay.
TEST(OvoSubproblemCases, NoConstraints) {
  const fitting::FitState state = solver_test::ovo_state(0, {}, 0.1);
  solver::Workspace workspace;
  const OvoSolve s = solve_cold(state, workspace);
  EXPECT_EQ(s.outputs.inform, solver::kSolved);
  EXPECT_EQ(s.x[3], -kInf);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(s.x[j], state.xk[j]);
}

}  // namespace
