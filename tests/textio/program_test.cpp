// The frame of every main, and lines on standard output.
#include "textio/program.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "temp_dir.hpp"
#include "textio/fatal_error.hpp"
#include "textio/output_file.hpp"
#include "textio/standard_output.hpp"

namespace {

using textio::run_program;
using textio::StandardOutput;

class RunProgram : public textio_test::TempDirTest {
 protected:
  int run(const std::function<void()>& body, StandardOutput use = StandardOutput::kMessagesOnly) const {
    return run_program("prog", use, body, dir_.string());
  }
  bool directory_is_empty() const { return std::filesystem::is_empty(dir_); }
};

TEST_F(RunProgram, StatusAndMessage) {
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
      {"bad_alloc", [] { throw std::bad_alloc(); }, textio::kFatalExitStatus, "prog: out of memory\n"},
      {"not an exception", [] { throw 42; }, textio::kFatalExitStatus, "prog: unexpected exception\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    const int status = run(c.body);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
}

// The line stays on standard output; standard error gets what failed.
TEST_F(RunProgram, AllocationErrorOnBothStreams) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = run([] { textio::allocation_error_exit("out of memory for the things"); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "prog: out of memory for the things\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Allocation error in main program\n");
  EXPECT_EQ(status, textio::kFatalExitStatus);
}

// An advisory lock on the directory, held here through a descriptor of its
// own as another run would hold it.
class HeldLock {
 public:
  explicit HeldLock(const std::filesystem::path& directory)
      : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY)), held_(fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0) {}
  ~HeldLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_;
};

TEST_F(RunProgram, DirectoryInUseEndsBeforeTheBody) {
  const HeldLock other_run(dir_);
  ASSERT_TRUE(other_run.held());
  bool body_ran = false;
  testing::internal::CaptureStderr();
  const int status = run([&body_ran] { body_ran = true; });
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "prog: " + dir_.string() + "/ is in use by another run in this working directory; no file was read or written\n");
  EXPECT_EQ(status, textio::kFatalExitStatus);
  EXPECT_FALSE(body_ran);
  EXPECT_TRUE(directory_is_empty());
}

// Held while the body runs, released when it ends, and no lock file.
TEST_F(RunProgram, DirectoryLockedForTheBodyOnly) {
  bool locked_during_body = false;
  EXPECT_EQ(run([&] { locked_during_body = !HeldLock(dir_).held(); }), 0);
  EXPECT_TRUE(locked_during_body);
  EXPECT_TRUE(HeldLock(dir_).held());
  EXPECT_EQ(run([] { throw textio::FatalError("x"); }), textio::kFatalExitStatus);
  EXPECT_TRUE(HeldLock(dir_).held());
  EXPECT_TRUE(directory_is_empty());
}

// No directory, no lock: the body runs, and its first opening reports the
// missing directory as it always has.
TEST_F(RunProgram, MissingDirectoryIsNotLocked) {
  bool body_ran = false;
  EXPECT_EQ(run_program("prog", StandardOutput::kMessagesOnly, [&body_ran] { body_ran = true; },
                        path("missing")),
            0);
  EXPECT_TRUE(body_ran);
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
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto run = [](bool exit_early) {
    if (std::freopen("/dev/full", "w", stdout) == nullptr) std::_Exit(99);
    std::exit(run_program("prog", StandardOutput::kMessagesOnly, [exit_early] {
      textio::print_line("progress");
      if (exit_early) throw textio::ProgramExit{0};
    }, "no-such-directory"));
  };
  EXPECT_EXIT(run(false), testing::ExitedWithCode(textio::kFatalExitStatus),
              "^prog: cannot write standard output: No space left on device\n$");
  EXPECT_EXIT(run(true), testing::ExitedWithCode(textio::kFatalExitStatus),
              "^prog: cannot write standard output: No space left on device\n$");
}

// A program started with standard descriptors closed.
class ClosedDescriptorDeathTest : public textio_test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Forked without re-running the test, so that the child works in this
    // test's scratch directory.
    GTEST_FLAG_SET(death_test_style, "fast");
  }
  // In the dying child: closes `fds`, then runs a body that writes a line to
  // a file and one to standard output.
  [[noreturn]] void run_with_closed(std::initializer_list<int> fds, StandardOutput use) const {
    for (const int fd : fds) close(fd);
    const std::string file = path("result.txt");
    std::exit(run_program("prog", use, [&file] {
      textio::OutputFile result(file);
      result.write_line("result");
      textio::print_line("progress");
      result.close();
    }, dir_.string()));
  }
};

// Whichever descriptor is closed, the file receives its own line only.
TEST_F(ClosedDescriptorDeathTest, NoFileTakesAStandardDescriptor) {
  const std::initializer_list<int> closed_sets[] = {{0}, {1}, {2}, {0, 1, 2}};
  for (const auto& closed : closed_sets) {
    EXPECT_EXIT(run_with_closed(closed, StandardOutput::kMessagesOnly), testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file("result.txt"), "result\n");
    std::filesystem::remove(path("result.txt"));
  }
}

// A program whose standard output is part of its results does not start
// without one, and opens no file.
TEST_F(ClosedDescriptorDeathTest, ClosedResultOutputEndsAtOnce) {
  EXPECT_EXIT(run_with_closed({1}, StandardOutput::kResults), testing::ExitedWithCode(textio::kFatalExitStatus),
              "^prog: standard output is closed: it must take the progress of the run; "
              "no file was read or written\n$");
  EXPECT_EXIT(run_with_closed({1, 2}, StandardOutput::kResults), testing::ExitedWithCode(textio::kFatalExitStatus),
              "");
  EXPECT_FALSE(std::filesystem::exists(path("result.txt")));
  // Standard error alone closed: the run goes on.
  EXPECT_EXIT(run_with_closed({2}, StandardOutput::kResults), testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file("result.txt"), "result\n");
}

}  // namespace
