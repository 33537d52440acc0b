// latex_sero_body: byte for byte from the built-in data, and the same bytes
// from survey tables that hold those data in the ways the reader must accept.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "table_writers.hpp"
#include "work_directory.hpp"

namespace tables_test {
namespace {

TEST(LatexSero, TexreportWritesTheBuiltInDataAndCutsALongerOldFile) {
  WorkDirectory directory;
  prepare_complete_run(directory);
  // Longer than the new table, so a missing truncation would show as trailing x characters.
  directory.write("output/latex_sero.txt", std::string(5000, 'x') + "\n");
  const RunResult run = directory.run(texreport().executable);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(directory.read("output/latex_sero.txt"), read_fixture("latex_sero.txt"));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// Adds no separator: the rows must bring their own line ends, as those of survey_fixture_rows do.
std::string join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

// Survey tables whose first 29 rows are texreport's built-in data.
struct SurveySpelling {
  std::string name;
  // Gets the fixture rows by value, so a spelling may edit them in place, and returns the whole
  // file including the count line.
  std::function<std::string(std::vector<std::string> rows)> table;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<SurveySpelling>& survey_spellings() {
  static const std::vector<SurveySpelling> spellings{
      {"Exactly29Rows", [](std::vector<std::string> rows) { return " 29\n" + join(rows); }},
      {"31RowsTheLastTwoUnused",
       [](std::vector<std::string> rows) {
         // The count covers the two added rows, and their values are readable numbers. The output
         // must still be that of the first 29 rows.
         return " 31\n" + join(rows) + " 70 0.5 0.5 0.5 10\n 75.5 1e3 -7 NaN 0\n";
       }},
      {"LinesAfterTheCountedRowsAreNeverRead",
       [](std::vector<std::string> rows) { return "30\n" + join(rows) + "80 1 1 1 1\nnot a row\n"; }},
      {"RowsSplitOverLinesWithCommasAndExtraValues",
       [](std::vector<std::string> rows) {
         // These three rows keep the fixture's values and change only the spelling. Row 1 runs
         // over three lines, row 2 has surplus text after its fifth value, and row 3 uses a tab,
         // an exponent and a carriage return.
         rows[0] = "1.0, 0.207,\n0.115\n  0.126 398\n";
         rows[1] = "2,0.301,0.147,0.171,210, 9999 and a remark\n";
         rows[2] = "\t3.0 0.409 0.389 0.184 1e2\r\n";
         return "29 first line's rest is skipped\n" + join(rows);
       }},
      {"FractionalAgesTruncatedTowardZero",
       [](std::vector<std::string> rows) {
         // The first point of a row has to be the one in the age. If the fixture wrote a bare 17,
         // the 9 would land in the first proportion and turn 0.207 into 0.9207.
         for (std::string& row : rows) row.insert(row.find('.', 0) + 1, "9");  // 17.0 -> 17.90
         return "29\n" + join(rows);
       }},
  };
  return spellings;
}

void PrintTo(const SurveySpelling& spelling, std::ostream* out) { *out << spelling.name; }

class LatexSeroFromSurvey : public ::testing::TestWithParam<SurveySpelling> {};

TEST_P(LatexSeroFromSurvey, GivesTexreportsBytes) {
  WorkDirectory directory;
  prepare_complete_run(directory);
  directory.write("output/seropositives.txt", GetParam().table(survey_fixture_rows()));
  const RunResult run = directory.run(texreport2().executable);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(directory.read("output/latex_sero.txt"), read_fixture("latex_sero.txt"));
  // The first field of this table must still start at 28, that is 29 less 1, even for the
  // spellings whose count line says 30 or 31.
  EXPECT_EQ(directory.read("output/latex_mixed_test.txt"), read_fixture(texreport2().mixed_fixture));
  EXPECT_EQ(run.out + run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Spellings, LatexSeroFromSurvey, ::testing::ValuesIn(survey_spellings()),
                         [](const auto& info) { return info.param.name; });

// Values of survey row 1 that do not print as they stand: the block of
// group 1 that opens line 1.
struct GroupOneCase {
  std::string name;
  std::string row;
  // Exactly 33 characters: nine for the interval and eight for each of the three proportions with
  // its separator.
  std::string block;
};

void PrintTo(const GroupOneCase& c, std::ostream* out) { *out << c.name; }

class GroupOneFields : public ::testing::TestWithParam<GroupOneCase> {};

TEST_P(GroupOneFields, PrintAsTheFieldAllows) {
  WorkDirectory directory;
  prepare_complete_run(directory);
  std::vector<std::string> rows = survey_fixture_rows();
  // Only row 1 is replaced, so the upper bound 2 in the expected blocks stays the same whatever
  // the age.
  rows[0] = GetParam().row + "\n";
  directory.write("output/seropositives.txt", "29\n" + join(rows));
  const RunResult run = directory.run(texreport2().executable);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = split_lines(directory.read("output/latex_sero.txt"));
  // Asserted before the indexing below, which needs at least one line.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0].substr(0, 33), GetParam().block);
  EXPECT_EQ(lines[0].size(), 72u);
  // A value that does not fit must fill its own field and nothing more. The 39 characters after
  // the block therefore have to match the fixture, and the line keeps its length of 72.
  EXPECT_EQ(lines[0].substr(33), split_lines(read_fixture("latex_sero.txt"))[0].substr(33));
}

// The age is truncated to an integer and printed in two columns: 1.99 gives 1 and -9.9 gives -9,
// while 100 and -10 need three columns and become asterisks. The proportions have five columns
// with three decimals: 12.5 would need six for 12.500, and -0.5 fits only without its leading
// zero, as -.500.
INSTANTIATE_TEST_SUITE_P(
    Values, GroupOneFields,
    ::testing::ValuesIn(std::vector<GroupOneCase>{
        {"AgeJustBelowTwo", "1.99 0.207 0.115 0.126 1", "$[ 1, 2)$ & 0.207 & 0.115 & 0.126"},
        {"SmallNegativeAgeIsZero", "-0.5 0.207 0.115 0.126 1", "$[ 0, 2)$ & 0.207 & 0.115 & 0.126"},
        {"NegativeAgeInTwoColumns", "-9.9 0.207 0.115 0.126 1", "$[-9, 2)$ & 0.207 & 0.115 & 0.126"},
        {"AgeOf100", "100 0.207 0.115 0.126 1", "$[**, 2)$ & 0.207 & 0.115 & 0.126"},
        {"AgeOfMinus10", "-10 0.207 0.115 0.126 1", "$[**, 2)$ & 0.207 & 0.115 & 0.126"},
        {"AgeBeyond32Bits", "3e9 0.207 0.115 0.126 1", "$[**, 2)$ & 0.207 & 0.115 & 0.126"},
        {"AgeNotANumber", "NaN 0.207 0.115 0.126 1", "$[**, 2)$ & 0.207 & 0.115 & 0.126"},
        {"AgeInfinite", "-Infinity 0.207 0.115 0.126 1", "$[**, 2)$ & 0.207 & 0.115 & 0.126"},
        {"ProportionRounded", "1 0.2065001 0.0004999 0.9999 1", "$[ 1, 2)$ & 0.207 & 0.000 & 1.000"},
        {"ProportionTooWide", "1 12.5 -1.0 10 1", "$[ 1, 2)$ & ***** & ***** & *****"},
        {"NegativeProportionsDropTheLeadingZero", "1 -0.5 -0.0 -0.0004 1",
         "$[ 1, 2)$ & -.500 & -.000 & -.000"},
        {"ProportionNotANumber", "1 NaN 0.115 0.126 1", "$[ 1, 2)$ &   NaN & 0.115 & 0.126"},
    }),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tables_test
