// The frame of every main, and lines on standard output.
#include "textio/program.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "textio/fatal_error.hpp"
#include "textio/standard_output.hpp"

namespace {

using textio::run_program;

// Runs one body per row inside the test process, which works because run_program returns the
// status instead of exiting. The rows with ProgramExit expect no message, since that type carries
// a status alone.
TEST(RunProgram, StatusAndMessage) {
  struct {
    const char* name;
    std::function<void()> body;
    int status;
    const char* message;
  } const cases[] = {
      {"normal", [] {}, 0, ""},
      {"fatal", [] { throw textio::FatalError("cannot open output/x.txt: Is a directory"); }, textio::kFatalExitStatus,
       "prog: cannot open output/x.txt: Is a directory\n"},
      {"exit 0", [] { throw textio::ProgramExit{0}; }, 0, ""},
      {"exit 3", [] { throw textio::ProgramExit{3}; }, 3, ""},
      {"other", [] { throw std::runtime_error("oops"); }, textio::kFatalExitStatus, "prog: oops\n"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, textio::kFatalExitStatus, "prog: std::bad_alloc\n"},
      {"not an exception", [] { throw 42; }, textio::kFatalExitStatus, "prog: unexpected exception\n"},
  };
  for (const auto& c : cases) {
    // Captured afresh for each row, and collected before the next row starts, so one message
    // cannot leak into the comparison of another.
    testing::internal::CaptureStderr();
    const int status = run_program("prog", c.body);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

TEST(PrintLine, WritesLineAndLineEnd) {
  testing::internal::CaptureStdout();
  textio::print_line(" Allocation error in main program");
  textio::print_line("");
  // Pushes the text held in the stdio buffer out to the descriptor that is being captured.
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Allocation error in main program\n\n");
}

// Standard output on /dev/full: the failed flush ends the run with a message,
// also after a ProgramExit with status 0.
TEST(RunProgramDeathTest, FailedStandardOutputIsFatal) {
  // In this style the child process runs the test binary again up to the death statement, rather
  // than continuing from a plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [](bool exit_early) {
    // Replaces stdout in the child alone. Status 99 keeps a failed setup apart from the expected
    // status 1.
    if (std::freopen("/dev/full", "w", stdout) == nullptr) std::_Exit(99);
    std::exit(run_program("prog", [exit_early] {
      textio::print_line("progress");
      if (exit_early) throw textio::ProgramExit{0};
    }));
  };
  EXPECT_EXIT(run(false), testing::ExitedWithCode(textio::kFatalExitStatus),
              "^prog: cannot write standard output: No space left on device\n$");
  // The body asks for status 0 here, yet the lost output must still turn it into kFatalExitStatus.
  EXPECT_EXIT(run(true), testing::ExitedWithCode(textio::kFatalExitStatus),
              "^prog: cannot write standard output: No space left on device\n$");
}

}  // namespace
