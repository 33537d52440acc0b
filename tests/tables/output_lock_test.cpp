// Two runs in one working directory: while one program runs, each of the
// three that starts in the same directory ends at once, touching no file.
// The first run is a real seropositives held in the middle of its fits by a
// standard output that nobody reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "program_run.hpp"
#include "table_writers.hpp"
#include "work_directory.hpp"

namespace tables_test {
namespace {

namespace fs = std::filesystem;

// Every entry of output/ with its content: what a run must not change.
std::map<std::string, std::string> snapshot(const WorkDirectory& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(directory.path("output"))) {
    files[entry.path().filename()] = test_support::read_file(entry.path());
  }
  return files;
}

struct Program {
  std::string name;
  std::string executable;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

class OutputInUse : public ::testing::TestWithParam<Program> {};

TEST_P(OutputInUse, SecondRunEndsAtOnceAndTouchesNoFile) {
  const Program& second = GetParam();
  WorkDirectory directory;
  prepare_complete_run(directory);
  fs::remove(directory.path("output/num_mixed_test.txt"));  // an opening would create it

  test_support::BlockedRun first(SEROPOSITIVES_EXE, directory.root());
  ASSERT_TRUE(first.wait_until_blocked(60)) << "seropositives did not stop at its standard output";
  const auto before = snapshot(directory);

  const RunResult run = directory.run(second.executable);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, second.name +
                         ": output/ is in use by another run in this working directory; "
                         "no file was read or written\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(snapshot(directory), before);

  const RunResult first_run = first.finish();
  EXPECT_EQ(first_run.status, 0) << first_run.err;
  EXPECT_EQ(first_run.err, "");
  // Its results are those of a run alone.
  WorkDirectory alone;
  prepare_complete_run(alone);
  ASSERT_EQ(alone.run(SEROPOSITIVES_EXE).status, 0);
  EXPECT_EQ(snapshot(directory), snapshot(alone));

  // The lock went with the first run and left no file behind.
  EXPECT_EQ(directory.run(second.executable).status, 0);
  auto names = snapshot(alone);
  if (second.name != "seropositives") {
    names["latex_sero.txt"];
    names["latex_mixed_test.txt"];
  }
  std::map<std::string, std::string> now = snapshot(directory);
  for (auto& [name, content] : now) content.clear();
  for (auto& [name, content] : names) content.clear();
  EXPECT_EQ(now, names);
}

INSTANTIATE_TEST_SUITE_P(
    ThreePrograms, OutputInUse,
    ::testing::Values(Program{"seropositives", SEROPOSITIVES_EXE}, Program{"texreport", texreport().executable},
                      Program{"texreport2", texreport2().executable}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tables_test
