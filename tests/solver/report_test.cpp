// The solver's report on standard output: a few lines per call, more with a
// positive iteration output detail, nothing when ".silent" exists.
#include <gtest/gtest.h>

#include <string>

#include "dense_problem.hpp"
#include "hock_schittkowski.hpp"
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
  EXPECT_EQ(count_lines(out), 3) << out;
  EXPECT_NE(out.find("n = 4, m = 2"), std::string::npos) << out;
  for (const char* item : {"f =", "cnorm =", "snorm =", "nlpsupn =", "outer", "inform 0"})
    EXPECT_NE(out.find(item), std::string::npos) << item << "\n" << out;
  EXPECT_NE(out.find(solver::inform_text(solver::kSolved)), std::string::npos) << out;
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
