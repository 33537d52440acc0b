// Failures: every failed open, read or write ends the run with a message
// naming the file and a non-zero status, and leaves the files as they were
// up to the point the run reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "table_writers.hpp"
#include "work_directory.hpp"

namespace tables_test {
namespace {

namespace fs = std::filesystem;

// Marker texts for the output files. A body that still equals its marker after a run was neither
// truncated nor rewritten by it.
const std::string kOldSero = "old sero\n";
const std::string kOldMixed = "old mixed\n";

// A complete run's inputs, with old output files to show what the run keeps.
void prepare_with_old_outputs(const WorkDirectory& directory) {
  prepare_complete_run(directory);
  directory.write("output/latex_sero.txt", kOldSero);
  directory.write("output/latex_mixed_test.txt", kOldMixed);
}

std::string result_lines(int count, const std::string& value) {
  std::string text;
  for (int i = 0; i < count; ++i) text += " " + value + "\n";
  return text;
}

// Failures after latex_sero_body was written, the same for both programs.
struct ReadFailure {
  // Becomes part of the test name, so it may hold only letters, digits and underscores and must be
  // unique.
  std::string name;
  std::function<void(const WorkDirectory&)> spoil;
  std::string message;  // part of the message on standard error
};

void PrintTo(const ReadFailure& failure, std::ostream* out) { *out << failure.name; }

class ResultReadFailure
    : public ::testing::TestWithParam<std::tuple<TableWriter, ReadFailure>> {};

TEST_P(ResultReadFailure, KeepsTheMixedTableAndCompletesTheSeroTable) {
  const auto& [writer, failure] = GetParam();
  WorkDirectory directory;
  prepare_with_old_outputs(directory);
  failure.spoil(directory);
  const RunResult run = directory.run(writer.executable);
  EXPECT_TRUE(failed_with_message(run, writer, failure.message));
  // The sero table must be complete by the time the failure comes, while the mixed table still
  // holds its marker. Together the two checks fix the order: the results are read before the mixed
  // file is opened for writing.
  EXPECT_EQ(directory.read("output/latex_sero.txt"), read_fixture("latex_sero.txt"));
  EXPECT_EQ(directory.read("output/latex_mixed_test.txt"), kOldMixed);
}

const std::vector<ReadFailure>& read_failures() {
  static const std::vector<ReadFailure> failures{
      {"MissingRangeFileIsLeftEmpty",
       [](const WorkDirectory& d) { fs::remove(d.path("output/num_mixed_test.txt")); },
       "output/num_mixed_test.txt"},
      {"RangeFileWithOneInteger",
       [](const WorkDirectory& d) { d.write("output/num_mixed_test.txt", " 1\n"); },
       "output/num_mixed_test.txt, line 2"},
      {"RangeNotAnInteger",
       [](const WorkDirectory& d) { d.write("output/num_mixed_test.txt", " 1\n10.0\n"); },
       "output/num_mixed_test.txt, line 2"},
      {"MissingResultFile",
       [](const WorkDirectory& d) { fs::remove(d.path("output/iterations_mixed_mumps.txt")); },
       "output/iterations_mixed_mumps.txt"},
      {"ShortResultFile",
       [](const WorkDirectory& d) { d.write("output/fobj_mixed_rubella.txt", result_lines(9, "1e-3")); },
       "output/fobj_mixed_rubella.txt, line 10"},
      {"MalformedNumber",
       [](const WorkDirectory& d) {
         d.write("output/iterations_mixed_measles.txt", result_lines(3, "7") + " 12x\n" + result_lines(6, "7"));
       },
       "output/iterations_mixed_measles.txt, line 4"},
      // A range of billions of rows ends at the first value the result files
      // lack (they hold ten), without claiming memory for the rest.
      {"RangeOfBillionsOfRows",
       [](const WorkDirectory& d) { d.write("output/num_mixed_test.txt", "-2147483648\n2147483647\n"); },
       "output/fobj_mixed_measles.txt, line 11"},
      {"RangeUpTo32BitLimit",
       [](const WorkDirectory& d) { d.write("output/num_mixed_test.txt", " 1\n2147483647\n"); },
       "output/fobj_mixed_measles.txt, line 11"},
  };
  return failures;
}

INSTANTIATE_TEST_SUITE_P(BothWriters, ResultReadFailure,
                         ::testing::Combine(::testing::ValuesIn(both_table_writers()),
                                            ::testing::ValuesIn(read_failures())),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// A plain TEST can share this suite name because the parameterized tests register under
// BothWriters/ResultReadFailure.
TEST(ResultReadFailure, MissingInputsAreCreatedEmpty) {
  WorkDirectory directory;
  prepare_with_old_outputs(directory);
  fs::remove(directory.path("output/num_mixed_test.txt"));
  fs::remove(directory.path("output/fobj_mixed_rubella.txt"));
  const RunResult run = directory.run(texreport().executable);
  EXPECT_TRUE(ended_with_failure_status(run)) << run.status;
  // Either file, once empty, fails at its first read. Finding both created therefore shows that
  // both were opened before the failing read.
  EXPECT_EQ(directory.read("output/num_mixed_test.txt"), "");
  EXPECT_EQ(directory.read("output/fobj_mixed_rubella.txt"), "");
}

class WithoutOutputDirectory : public ::testing::TestWithParam<TableWriter> {};

TEST_P(WithoutOutputDirectory, StopsAtTheFirstOpeningAndCreatesNothing) {
  WorkDirectory directory;
  // fs::remove deletes a directory only when it is empty, so this test must not prepare any inputs
  // first.
  fs::remove(directory.path("output"));
  const RunResult run = directory.run(GetParam().executable);
  const std::string first_file =
      GetParam().name == "texreport" ? "output/latex_sero.txt" : "output/seropositives.txt";
  EXPECT_TRUE(failed_with_message(run, GetParam(), first_file));
  EXPECT_FALSE(directory.exists("output"));
}

INSTANTIATE_TEST_SUITE_P(BothWriters, WithoutOutputDirectory, ::testing::ValuesIn(both_table_writers()),
                         [](const auto& info) { return info.param.name; });

// An output file that cannot take its lines: a link to /dev/full (every
// write fails) or a directory (the opening fails).
struct UnwritableOutput {
  std::string file;
  bool directory;
};

void PrintTo(const UnwritableOutput& output, std::ostream* out) {
  *out << output.file << (output.directory ? " as a directory" : " as /dev/full");
}

class UnwritableOutputFile
    : public ::testing::TestWithParam<std::tuple<TableWriter, UnwritableOutput>> {};

TEST_P(UnwritableOutputFile, EndsWithAMessageNamingIt) {
  const auto& [writer, output] = GetParam();
  WorkDirectory directory;
  prepare_complete_run(directory);
  if (output.directory) {
    fs::create_directory(directory.path(output.file));
  } else {
    // /dev/full can be opened, but its writes fail with no space left, so with buffered output the
    // error may show only at a flush or at the closing.
    fs::create_symlink("/dev/full", directory.path(output.file));
  }
  const RunResult run = directory.run(writer.executable);
  EXPECT_TRUE(failed_with_message(run, writer, output.file));
  // With /dev/full as the mixed table the sero body must be complete. The directory case leaves
  // the state of that body unchecked, and when the sero file itself is unwritable there is no body
  // to compare.
  if (!output.directory && output.file == "output/latex_mixed_test.txt") {
    EXPECT_EQ(directory.read("output/latex_sero.txt"), read_fixture("latex_sero.txt"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothWriters, UnwritableOutputFile,
    ::testing::Combine(::testing::ValuesIn(both_table_writers()),
                       ::testing::Values(UnwritableOutput{"output/latex_sero.txt", false},
                                         UnwritableOutput{"output/latex_sero.txt", true},
                                         UnwritableOutput{"output/latex_mixed_test.txt", false},
                                         UnwritableOutput{"output/latex_mixed_test.txt", true})),
    [](const auto& info) {
      const UnwritableOutput& output = std::get<1>(info.param);
      // Test names may not hold the slash and the dot of a path, so the file becomes a word. Any
      // path but the sero one gives LatexMixedTest; a third file would need its own word to keep
      // the names unique.
      const std::string file = output.file == "output/latex_sero.txt" ? "LatexSero" : "LatexMixedTest";
      return std::get<0>(info.param).name + "_" + file + (output.directory ? "IsADirectory" : "IsDevFull");
    });

// texreport2's survey table is read whole before any other file is opened:
// a bad one leaves every other file exactly as it was.
struct SurveyFailure {
  std::string name;
  // Receives its own copy of the good rows and returns the whole file, count line included. No
  // function means no file, while a function that returns an empty text means a file of zero
  // bytes.
  std::function<std::string(std::vector<std::string> rows)> table;  // empty: no survey file
  std::string message;
};

void PrintTo(const SurveyFailure& failure, std::ostream* out) { *out << failure.name; }

class SurveyTableFailure : public ::testing::TestWithParam<SurveyFailure> {};

std::string join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

TEST_P(SurveyTableFailure, EndsBeforeAnyOtherFileIsOpened) {
  WorkDirectory directory;
  directory.copy_into_output(fixture("results"));
  fs::remove(directory.path("output/fobj_mixed_mumps.txt"));  // an opening would create it
  if (GetParam().table) {
    directory.write("output/seropositives.txt", GetParam().table(survey_fixture_rows()));
  }
  const RunResult run = directory.run(texreport2().executable);
  EXPECT_TRUE(failed_with_message(run, texreport2(), GetParam().message));
  EXPECT_FALSE(directory.exists("output/latex_sero.txt"));
  EXPECT_FALSE(directory.exists("output/latex_mixed_test.txt"));
  EXPECT_FALSE(directory.exists("output/fobj_mixed_mumps.txt"));
  // Holds in every case: the file was either written above or created by the opening that found it
  // missing.
  EXPECT_TRUE(directory.exists("output/seropositives.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, SurveyTableFailure,
    ::testing::ValuesIn(std::vector<SurveyFailure>{
        {"MissingTableIsCreatedEmpty", nullptr, "output/seropositives.txt, line 1"},
        {"EmptyTable", [](auto) { return std::string(); }, "output/seropositives.txt, line 1"},
        {"CountNotAnInteger", [](auto rows) { return "29.0\n" + join(rows); },
         "output/seropositives.txt, line 1"},
        {"FewerRowsThanTheCount", [](auto rows) { return "31\n" + join(rows) + "70 1 1 1 1\n"; },
         "output/seropositives.txt: row 31 of 31 is missing (end of file at line 32)"},
        {"LastRowShort",
         [](auto rows) {
           rows.back().erase(rows.back().find_last_of(' '));  // drop the fifth value and the line end
           return "29\n" + join(rows);
         },
         "output/seropositives.txt: row 29 of 29 has 4 of 5 numbers (end of file at line 31)"},
        {"MalformedRowAfterThe29th",
         [](auto rows) { return "30\n" + join(rows) + "70 0.5 O.5 0.5 1\n"; },
         "output/seropositives.txt, line 31"},
        {"MalformedRowAmongTheFirst29",
         [](auto rows) {
           rows[4] = "5 0.757 0.669,, 0.4 1\n";
           return "29\n" + join(rows);
         },
         "output/seropositives.txt, line 6"},
        {"RowsOfFourNumbersShiftEveryLaterRow",
         [](auto rows) {
           // With four numbers on a line, a free-format read takes the fifth from the next line,
           // so rows and lines drift apart. The expected text names only the file, not the place.
           for (std::string& row : rows) row.erase(row.find_last_of(' '));  // drop the fifth value
           // The erase took the line end too; without this loop each row would run into the next
           // one.
           for (std::string& row : rows) row += '\n';
           return "29\n" + join(rows);
         },
         "output/seropositives.txt"},
        // The count is a claim of the file: rows are held only as they are
        // read, so a count of 2^31 - 1 ends at the first missing row.
        {"CountOf2147483647", [](auto rows) { return "2147483647\n" + join(rows); },
         "output/seropositives.txt: row 30 of 2147483647 is missing (end of file at line 31)"},
        {"CountBelow29", [](auto rows) { return "28\n" + join(rows); }, "line 1: the survey count is"},
        {"CountZero", [](auto rows) { return "0\n" + join(rows); }, "line 1: the survey count is"},
        {"CountNegative", [](auto) { return std::string("-5\n"); }, "line 1: the survey count is"},
    }),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tables_test
