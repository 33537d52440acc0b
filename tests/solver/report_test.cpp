// The solver's report on standard output: a few lines per call, more with a
// positive iteration output detail, nothing when ".silent" exists.
#include <gtest/gtest.h>

#include <string>

#include "dense_problem.hpp"
#include "hock_schittkowski.hpp"
#include "ovo_problem.hpp"
#include "working_directory.hpp"

namespace {

// Counts newline characters, so a last line that lacks one is left out: "a\nb" gives 1.
int count_lines(const std::string& s) {
  int lines = 0;
  for (const char ch : s) lines += ch == '\n';
  return lines;
}

std::string report_of(bool silent, const solver::Settings& settings) {
  // Entered before the solve, because ".silent" counts only in the working directory. The tests of
  // this executable start in a silent directory, so a report needs a fresh one even when silent is
  // false.
  const solver_test::ScopedWorkingDirectory directory(silent);
  ::testing::internal::CaptureStdout();
  solver_test::run_solver(solver_test::hs71().problem, settings);
  // Pushes out what stdio still buffers while the capture is on.
  std::fflush(stdout);
  return ::testing::internal::GetCapturedStdout();
}

TEST(Report, AFewLinesWithSizeMeasuresIterationsAndInform) {
  const std::string out = report_of(false, solver_test::standard_settings());
  EXPECT_NE(out.find("n = 4, m = 2"), std::string::npos) << out;
  for (const char* item : {"f =", "cnorm =", "snorm =", "nlpsupn =", "outer", "inform 0"})
    EXPECT_NE(out.find(item), std::string::npos) << item << "\n" << out;
  EXPECT_NE(out.find(solver::inform_text(solver::kSolved)), std::string::npos) << out;
}

// The scale factors have a line of their own when one of them is not 1:
// HS 71's gradients at its start reach 12 (objective) and 25 (constraints);
// an OVO subproblem with gradient entries below 1 is not scaled.
TEST(Report, ScaleFactorsOnlyWhenTheProblemIsScaled) {
  const std::string scaled = report_of(false, solver_test::standard_settings());
  EXPECT_EQ(count_lines(scaled), 4) << scaled;
  EXPECT_NE(scaled.find(" scale factors: objective  8.33E-02, smallest of the constraints  4.00E-02"),
            std::string::npos)
      << scaled;

  const solver_test::ScopedWorkingDirectory directory(false);
  const solver_test::OvoProblem ovo{{0.2, 0.3, 0.02}, {0.5, -0.25, 0.125}, 0.1};
  solver::Workspace workspace;
  ::testing::internal::CaptureStdout();
  solver_test::solve_ovo_cold(ovo, workspace);
  std::fflush(stdout);
  const std::string unscaled = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(count_lines(unscaled), 3) << unscaled;
  EXPECT_EQ(unscaled.find("scale factors"), std::string::npos) << unscaled;
}

TEST(Report, IterationDetailAddsALinePerIteration) {
  solver::Settings settings = solver_test::standard_settings();
  settings.vparam[0] = "ITERATIONS-OUTPUT-DETAIL 1";
  const std::string out = report_of(false, settings);
  // Three lines is the whole report without detail, as the test above requires, so a fourth must
  // come from the iterations.
  EXPECT_GT(count_lines(out), 3) << out;
  EXPECT_NE(out.find(" outer "), std::string::npos) << out;
}

TEST(Report, SilentFileSwitchesItOff) {
  solver::Settings settings = solver_test::standard_settings();
  // Detail is requested as well, so that an empty report shows the file outranking the setting.
  settings.vparam[0] = "ITERATIONS-OUTPUT-DETAIL 1";
  EXPECT_EQ(report_of(true, settings), "");
}

TEST(Report, InvalidArgumentsAreReportedToo) {
  solver::Settings settings = solver_test::standard_settings();
  // A named output file is an argument the solver must refuse with inform 5, and the refusal
  // itself must still be printed.
  settings.outputfnm = "solver.out";
  const std::string out = report_of(false, settings);
  EXPECT_NE(out.find("inform 5"), std::string::npos) << out;
}

}  // namespace
