// The solver on a table of generated OVO subproblems: gradient entries from
// 1e-2 to 1e4, sigma from 0.1 to 1e9, 1 to 29 constraints, parameters on
// and off their bounds, each solved cold and then warm as the OVO method's
// next trial does it (sigma times 5, from the returned point and multipliers,
// the same workspace). Every solve must end with inform 0 at a KKT point
// (checked from the formula, see ovo_kkt.hpp). The figures per gradient
// scale are printed whether or not the test passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "generated_ovo.hpp"
#include "ovo_kkt.hpp"

namespace {

using solver_test::OvoProblem;
using solver_test::OvoRun;

constexpr std::array<double, 5> kScales = {1e-2, 1.0, 1e2, 1e3, 1e4};
constexpr std::array<double, 5> kSigmas = {0.1, 1.0, 1e3, 1e6, 1e9};
constexpr int kMaxRows = 29;
constexpr int kDraws = 2;  // subproblems per scale, sigma and row count
constexpr double kGamma = 5.0;
// Relative KKT residual accepted. The solver stops when its own measures,
// absolute on the problem it solves, are below epsfeas = epsopt = 1e-8;
// measured here against the size of their terms, correct stops land at
// rounding level, some at a few 1e-8 (a warm start at sigma 5e9 whose z is
// some 1e-9 stops with c_i of 1e-9). Ten times the solver's tolerances leaves
// room for the different measure; the faults this test is after (multipliers
// that do not sum to 1) give residuals of 1e-6 to 1.
constexpr double kKktTolerance = 1e-7;
constexpr int kFailuresShown = 20;

struct ScaleFigures {
  int solves = 0;
  std::array<int, 6> informs{};  // solver::Inform values 0..5
  int other_informs = 0;
  int kkt_failures = 0;
  double worst = 0.0;         // over all solves
  double worst_solved = 0.0;  // over the solves that report inform 0
};

struct StressResult {
  std::array<ScaleFigures, kScales.size()> by_scale{};
  std::vector<std::string> failures;
};

std::string cell_name(double scale, double sigma, int m, int draw, const char* start) {
  std::ostringstream s;
  s << "scale " << scale << " sigma " << sigma << " m " << m << " draw " << draw << " " << start;
  return s.str();
}

// Counts the solve in its scale's figures; a failure is kept with its cell.
void record(const OvoProblem& p, const OvoRun& run, const std::string& cell, ScaleFigures& figures,
            std::vector<std::string>& failures) {
  const solver_test::KktResidual kkt = solver_test::ovo_kkt_residual(p, run.x, run.lambda);
  const int inform = run.outputs.inform;
  ++figures.solves;
  if (inform >= 0 && inform < static_cast<int>(figures.informs.size())) {
    ++figures.informs[static_cast<std::size_t>(inform)];
  } else {
    ++figures.other_informs;
  }
  const bool kkt_ok = kkt.worst <= kKktTolerance;
  if (!kkt_ok) ++figures.kkt_failures;
  figures.worst = std::max(figures.worst, kkt.worst);
  if (inform == solver::kSolved) figures.worst_solved = std::max(figures.worst_solved, kkt.worst);
  if (inform == solver::kSolved && kkt_ok) return;
  std::ostringstream s;
  s << cell << ": inform " << inform << ", relative KKT residual " << kkt.worst << " (" << kkt.where
    << "), z " << run.x[3];
  failures.push_back(s.str());
}

std::uint64_t seed_of(std::size_t scale, std::size_t sigma, int m, int draw) {
  return ((scale * kSigmas.size() + sigma) * 100 + static_cast<std::size_t>(m)) * 10 +
         static_cast<std::size_t>(draw);
}

// Cold at sigma, then warm at 5 sigma; both solves recorded.
void solve_cell(std::size_t scale, std::size_t sigma, int m, int draw, StressResult& result) {
  OvoProblem p =
      solver_test::generated_ovo(kScales[scale], kSigmas[sigma], m, seed_of(scale, sigma, m, draw));
  ScaleFigures& figures = result.by_scale[scale];
  solver::Workspace workspace;
  const OvoRun cold = solver_test::solve_ovo_cold(p, workspace);
  record(p, cold, cell_name(kScales[scale], p.sigma, m, draw, "cold"), figures, result.failures);
  p.sigma *= kGamma;
  const OvoRun warm = solver_test::solve_ovo(p, cold.x, cold.lambda, workspace);
  record(p, warm, cell_name(kScales[scale], p.sigma, m, draw, "warm"), figures, result.failures);
}

std::string summary_table(const StressResult& result) {
  std::ostringstream s;
  s << "OVO stress: relative KKT tolerance " << kKktTolerance << "\n";
  s << "   scale  solves inform0 inform1 inform2 inform3 inform4 inform5  other  kkt>tol"
       "      worst  worst at 0\n";
  for (std::size_t k = 0; k < kScales.size(); ++k) {
    const ScaleFigures& f = result.by_scale[k];
    char line[160];
    std::snprintf(line, sizeof line, "%8.0e %7d %7d %7d %7d %7d %7d %7d %6d %8d  %9.2e   %9.2e\n",
                  kScales[k], f.solves, f.informs[0], f.informs[1], f.informs[2], f.informs[3],
                  f.informs[4], f.informs[5], f.other_informs, f.kkt_failures, f.worst,
                  f.worst_solved);
    s << line;
  }
  return s.str();
}

std::string failure_list(const std::vector<std::string>& failures) {
  std::ostringstream s;
  s << failures.size() << " solves failed";
  for (std::size_t k = 0; k < failures.size() && k < kFailuresShown; ++k)
    s << "\n  " << failures[k];
  if (failures.size() > kFailuresShown) s << "\n  ...";
  return s.str();
}

TEST(OvoStress, EverySolveEndsWithInformZeroAtAKktPoint) {
  StressResult result;
  for (std::size_t scale = 0; scale < kScales.size(); ++scale)
    for (std::size_t sigma = 0; sigma < kSigmas.size(); ++sigma)
      for (int m = 1; m <= kMaxRows; ++m)
        for (int draw = 0; draw < kDraws; ++draw) solve_cell(scale, sigma, m, draw, result);
  const std::string table = summary_table(result);
  std::cout << table << std::flush;
  RecordProperty("summary", table);
  EXPECT_TRUE(result.failures.empty()) << failure_list(result.failures) << "\n" << table;
}

}  // namespace
