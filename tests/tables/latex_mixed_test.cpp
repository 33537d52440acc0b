// latex_mixed_body from the mixed-test result files: the rows of a range, and
// the values that do not print as they stand.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "table_writers.hpp"
#include "work_directory.hpp"

namespace tables_test {
namespace {

// The fobj and iterations files alternate, one pair per disease, in the order of the columns of a
// printed row. MixedValues::values is matched to this list by index, so the two orders must change
// together.
const std::array<std::string, 6> kResultFiles{
    "output/fobj_mixed_measles.txt", "output/iterations_mixed_measles.txt",
    "output/fobj_mixed_mumps.txt",   "output/iterations_mixed_mumps.txt",
    "output/fobj_mixed_rubella.txt", "output/iterations_mixed_rubella.txt"};

// The expected bytes differ between the programs, so each test takes its fixture name and first
// field width from GetParam() and runs once per writer.
class MixedRange : public ::testing::TestWithParam<TableWriter> {};

TEST_P(MixedRange, OneToTenGivesTheFixture) {
  WorkDirectory directory;
  prepare_complete_run(directory);
  // The old file is longer than the ten rows that replace it, which take at most 68 bytes each
  // with the line end. A writer that did not truncate would leave x characters behind and fail the
  // comparison.
  directory.write("output/latex_mixed_test.txt", std::string(3000, 'x') + "\nold\n");
  const RunResult run = directory.run(GetParam().executable);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(directory.read("output/latex_mixed_test.txt"), read_fixture(GetParam().mixed_fixture));
  EXPECT_EQ(run.out + run.err, "");
}

TEST_P(MixedRange, ThreeToFiveTakesTheFirstThreeLinesOfEachFile) {
  WorkDirectory directory;
  prepare_complete_run(directory);
  // This must follow prepare_complete_run, whose copy overwrites files of the same name. The first
  // line is the lower end of the range and the second the upper one, so 3 and 5 ask for three
  // rows.
  directory.write("output/num_mixed_test.txt", " 3\n 5\n");
  const RunResult run = directory.run(GetParam().executable);
  ASSERT_EQ(run.status, 0) << run.err;

  const int width = GetParam().groups_kept_width;
  const std::vector<std::string> full = split_lines(read_fixture(GetParam().mixed_fixture));
  std::string expected;
  // The result files are read from their first line whatever the lower end is, so the fixture's
  // first three rows supply everything after the first field. That field does depend on the range:
  // 29 survey rows less 3, 4 and 5 give 26, 25 and 24.
  for (int l = 0; l < 3; ++l) {
    const std::string kept = std::to_string(26 - l);
    expected += std::string(static_cast<std::size_t>(width) - kept.size(), ' ') + kept +
                full[static_cast<std::size_t>(l)].substr(static_cast<std::size_t>(width)) + "\n";
  }
  EXPECT_EQ(directory.read("output/latex_mixed_test.txt"), expected);
}

TEST_P(MixedRange, OutSupBelowOutInfReadsNoResultAndWritesNoRow) {
  WorkDirectory directory;
  // No result file is supplied here, so those found after the run were made by the program itself.
  directory.write("output/seropositives.txt", read_fixture("seropositives_29.txt"));
  directory.write("output/num_mixed_test.txt", " 5\n 4\n");
  directory.write("output/latex_mixed_test.txt", "old\n");
  const RunResult run = directory.run(GetParam().executable);
  ASSERT_EQ(run.status, 0) << run.err;
  // An empty range leaves the old table as it was, not even truncated, while latex_sero.txt is
  // still written in full.
  EXPECT_EQ(directory.read("output/latex_mixed_test.txt"), "old\n");
  EXPECT_EQ(directory.read("output/latex_sero.txt"), read_fixture("latex_sero.txt"));
  for (const std::string& file : kResultFiles) {
    // Existence is asserted first because read throws on a missing file.
    ASSERT_TRUE(directory.exists(file)) << file;
    EXPECT_EQ(directory.read(file), "") << file;
  }
}

TEST_P(MixedRange, EachReadTakesTheFirstValueOfItsLine) {
  WorkDirectory directory;
  prepare_complete_run(directory);
  // The range is 1 to 2. Taking the surplus 7 or 9 instead would change the number of rows, which
  // is asserted to be two.
  directory.write("output/num_mixed_test.txt", " 1 7\n 2, 9\n");
  directory.write("output/fobj_mixed_measles.txt", " 0.5 0.25\n0.125, 7\n");
  directory.write("output/iterations_mixed_measles.txt", "3 4 5\n6,7\n");
  const RunResult run = directory.run(GetParam().executable);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = split_lines(directory.read("output/latex_mixed_test.txt"));
  ASSERT_EQ(lines.size(), 2u);
  const auto width = static_cast<std::size_t>(GetParam().groups_kept_width);
  // The slice starts after the first field and covers a separator, the nine columns of the first
  // objective, another separator and the first iteration field, which is as wide as the first
  // field. With width 4 the 3 is preceded by three blanks.
  EXPECT_EQ(lines[0].substr(width, 3 + 9 + 3 + width), " & 5.000E-01 & " + std::string(width - 1, ' ') + "3");
  EXPECT_EQ(lines[1].substr(width, 3 + 9 + 3 + width), " & 1.250E-01 & " + std::string(width - 1, ' ') + "6");
}

INSTANTIATE_TEST_SUITE_P(BothWriters, MixedRange, ::testing::ValuesIn(both_table_writers()),
                         [](const auto& info) { return info.param.name; });

// One row (range 1 to 1): the first line of each result file, in the order
// of kResultFiles, and the row each program prints from them.
struct MixedValues {
  std::string name;
  // Written to the files as text, so a case can hold spellings such as NaN or 3e9.
  std::array<std::string, 6> values;
  std::string texreport_line;
  std::string texreport2_line;
};

void PrintTo(const MixedValues& values, std::ostream* out) { *out << values.name; }

// Here the parameter is the set of values, and the test body loops over both writers.
class MixedRowValues : public ::testing::TestWithParam<MixedValues> {};

TEST_P(MixedRowValues, PrintAsTheFieldsAllow) {
  for (const TableWriter& writer : both_table_writers()) {
    SCOPED_TRACE(writer.name);
    // A fresh directory for each writer keeps the first program's table from passing as the second
    // one's.
    WorkDirectory directory;
    prepare_complete_run(directory);
    // With the range 1 to 1 a single line in each result file is enough.
    directory.write("output/num_mixed_test.txt", " 1\n 1\n");
    for (std::size_t f = 0; f < kResultFiles.size(); ++f) {
      directory.write(kResultFiles[f], " " + GetParam().values[f] + "\n");
    }
    const RunResult run = directory.run(writer.executable);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& expected =
        writer.name == "texreport" ? GetParam().texreport_line : GetParam().texreport2_line;
    EXPECT_EQ(directory.read("output/latex_mixed_test.txt"), expected + "\n");
  }
}

// The iteration fields are 4, 4 and 4 wide in texreport but 5, 5 and 4 in texreport2, so 10000
// fits only the first two of the latter. Iterations are read as reals and truncated: 12.9 gives 12
// and -0.99 gives 0. Objectives have nine columns: -1e-3 would need ten for -1.000E-03 and becomes
// asterisks, 9.99951e-5 rounds up to 1.000E-04, and a three-digit exponent takes the place of the
// letter E.
INSTANTIATE_TEST_SUITE_P(
    Values, MixedRowValues,
    ::testing::ValuesIn(std::vector<MixedValues>{
        {"IterationLimit10000",
         {"1e-3", "10000", "1e-3", "10000", "1e-3", "10000"},
         "  28 & 1.000E-03 & **** & 1.000E-03 & **** & 1.000E-03 & **** \\\\",
         "   28 & 1.000E-03 & 10000 & 1.000E-03 & 10000 & 1.000E-03 & **** \\\\"},
        {"Iterations9999InFull",
         {"1e-3", "9999", "1e-3", "9999", "1e-3", "9999"},
         "  28 & 1.000E-03 & 9999 & 1.000E-03 & 9999 & 1.000E-03 & 9999 \\\\",
         "   28 & 1.000E-03 &  9999 & 1.000E-03 &  9999 & 1.000E-03 & 9999 \\\\"},
        {"IterationsTruncatedTowardZero",
         {"1e-3", "12.9", "1e-3", "-12.9", "1e-3", "-0.99"},
         "  28 & 1.000E-03 &   12 & 1.000E-03 &  -12 & 1.000E-03 &    0 \\\\",
         "   28 & 1.000E-03 &    12 & 1.000E-03 &   -12 & 1.000E-03 &    0 \\\\"},
        {"IterationsWithoutA32BitTruncation",
         {"1e-3", "NaN", "1e-3", "3e9", "1e-3", "-Infinity"},
         "  28 & 1.000E-03 & **** & 1.000E-03 & **** & 1.000E-03 & **** \\\\",
         "   28 & 1.000E-03 & ***** & 1.000E-03 & ***** & 1.000E-03 & **** \\\\"},
        {"ObjectiveZeroNegativeAndThreeDigitExponent",
         {"0", "1", "-1e-3", "2", "1.5e-120", "3"},
         "  28 & 0.000E+00 &    1 & ********* &    2 & 1.500-120 &    3 \\\\",
         "   28 & 0.000E+00 &     1 & ********* &     2 & 1.500-120 &    3 \\\\"},
        {"ObjectiveLargeAndNegativeZero",
         {"2.5e150", "1", "-0.0", "-0.0", "9.99951e-5", "3"},
         "  28 & 2.500+150 &    1 & ********* &    0 & 1.000E-04 &    3 \\\\",
         "   28 & 2.500+150 &     1 & ********* &     0 & 1.000E-04 &    3 \\\\"},
        // The nine columns of an objective that is not finite keep textio's
        // rendering, so the row stays aligned and says what the fit gave.
        {"ObjectiveNotFinite",
         {"NaN", "1", "Infinity", "2", "-inf", "3"},
         "  28 &       NaN &    1 &  Infinity &    2 & -Infinity &    3 \\\\",
         "   28 &       NaN &     1 &  Infinity &     2 & -Infinity &    3 \\\\"},
    }),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tables_test
