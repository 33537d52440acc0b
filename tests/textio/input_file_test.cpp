// Free-format reading: one table of files and reads.
#include "textio/input_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "temp_dir.hpp"
#include "textio/fatal_error.hpp"

namespace {

using namespace std::string_literals;
using textio::FatalError;
using textio::InputFile;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ReadCase {
  const char* name;
  // A std::string and not a C string, so that a case can hold a NUL byte: NulByte uses the s
  // suffix, and its content does not stop at the NUL.
  std::string content;
  // One character per read: 'i' an integer, 'r' a real, '2'..'9' that many
  // reals in one read.
  const char* reads;
  // A read of several reals that fails adds nothing here, even if some of its numbers were there:
  // InsideARow finds 1 and 2 of three and expects no values.
  std::vector<double> values;  // every value of the reads that succeed, in order
  const char* error;           // nullptr: all reads succeed; else the message after the file name
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const ReadCase kReadCases[] = {
    {"SurveyTable", "2\n1 0.207 0.115 0.126 0\n2 0.301 0.147 0.171 0\n", "i55",
     {2, 1, 0.207, 0.115, 0.126, 0, 2, 0.301, 0.147, 0.171, 0}, nullptr},
    {"Commas", "1,2, 3 ,4 ,5\n", "5", {1, 2, 3, 4, 5}, nullptr},
    {"RowAcrossLines", "1 2\n3\n\n 4\t5 6\n7\n", "5r", {1, 2, 3, 4, 5, 7}, nullptr},
    {"CommaAtLineEnd", "1,\n2\n", "2", {1, 2}, nullptr},
    {"ExtraNumbersSkipped", "1 2 3\n4, 5\n6 abc\n", "rrr", {1, 4, 6}, nullptr},
    {"TrailingCommaSkipped", "1,2,\n3\n", "2r", {1, 2, 3}, nullptr},
    {"CarriageReturns", "1\r\n2 3\r\n", "rr", {1, 2}, nullptr},
    {"NoFinalNewline", "7\n1 2", "i2", {7, 1, 2}, nullptr},
    {"IntegerForms", "+7\n-2147483648\n2147483647\n007\n", "iiii", {7, -2147483648.0, 2147483647, 7}, nullptr},
    {"RealForms", "1d2 1.5D-1 .5 5. -0\n1.234-100 1.0+5 2E3 +3e+0 4.9406564584124654e-324\n", "55",
     {100, 0.15, 0.5, 5, -0.0, 1.234e-100, 1e5, 2000, 3, 5e-324}, nullptr},
    {"Underflow", "1e-400 -1e-400\n", "2", {0.0, -0.0}, nullptr},
    {"NonFinite", "NaN nan -inf +Infinity INF\n", "5", {kNaN, kNaN, -kInf, kInf, kInf}, nullptr},
    {"ShortestFormsReadBack", "0.007959877228\n1e-05\n1.7976931348623157e+308\n", "rrr",
     {0.007959877228, 1e-05, 1.7976931348623157e+308}, nullptr},
    // Empty values.
    {"TwoCommas", "1,,2\n", "2", {}, ", line 1: expected a real number, found an empty value"},
    {"CommasAcrossLines", "1 ,\n, 2\n", "2", {}, ", line 2: expected a real number, found an empty value"},
    {"LeadingComma", ",1\n", "r", {}, ", line 1: expected a real number, found an empty value"},
    {"LeadingCommaInteger", "\n, 1\n", "i", {}, ", line 2: expected an integer, found an empty value"},
    // Integers reject a point and an exponent, and what does not fit 32 bits.
    {"IntegerWithPoint", "1.0\n", "i", {}, ", line 1: expected an integer, found '1.0'"},
    {"IntegerWithExponent", "1e3\n", "i", {}, ", line 1: expected an integer, found '1e3'"},
    {"IntegerSignOnly", "-\n", "i", {}, ", line 1: expected an integer, found '-'"},
    {"IntegerDoubleSign", "+-1\n", "i", {}, ", line 1: expected an integer, found '+-1'"},
    {"IntegerTooLarge", "2147483648\n", "i", {}, ", line 1: integer out of the 32-bit range, found '2147483648'"},
    {"IntegerTooSmall", "5\n-2147483649\n", "ii", {5},
     ", line 2: integer out of the 32-bit range, found '-2147483649'"},
    // Malformed reals.
    {"Word", "1\n2\nabc\n", "rrr", {1, 2}, ", line 3: expected a real number, found 'abc'"},
    {"DoubleSign", "--1\n", "r", {}, ", line 1: expected a real number, found '--1'"},
    {"NoExponentDigits", "1e\n", "r", {}, ", line 1: expected a real number, found '1e'"},
    {"NoMantissa", "e5\n", "r", {}, ", line 1: expected a real number, found 'e5'"},
    {"PointOnly", ".\n", "r", {}, ", line 1: expected a real number, found '.'"},
    {"TwoPoints", "1.2.3\n", "r", {}, ", line 1: expected a real number, found '1.2.3'"},
    {"Hexadecimal", "0x10\n", "r", {}, ", line 1: expected a real number, found '0x10'"},
    {"Slash", "1/2\n", "r", {}, ", line 1: expected a real number, found '1/2'"},
    {"NaNPayload", "nan(1)\n", "r", {}, ", line 1: expected a real number, found 'nan(1)'"},
    {"InfinityPrefix", "infin\n", "r", {}, ", line 1: expected a real number, found 'infin'"},
    {"Semicolon", "1;2\n", "r", {}, ", line 1: expected a real number, found '1;2'"},
    {"NulByte", "1\0002\n"s, "r", {}, ", line 1: expected a real number, found '1\\x002'"},
    {"Overflow", "1e400\n", "r", {}, ", line 1: real number out of the range of a double, found '1e400'"},
    {"NegativeOverflow", "-2e308\n", "r", {}, ", line 1: real number out of the range of a double, found '-2e308'"},
    // End of file, naming the line that is missing.
    {"EmptyFile", "", "r", {}, ", line 1: end of file while reading"},
    {"EmptyFileInteger", "", "i", {}, ", line 1: end of file while reading"},
    {"AfterLastLine", "1\n2\n3\n", "rrrr", {1, 2, 3}, ", line 4: end of file while reading"},
    {"InsideARow", "1 2\n", "3", {}, ", line 2: end of file while reading"},
    {"BlankLinesOnly", "\n  \n", "r", {}, ", line 3: end of file while reading"},
    {"EmptyRead", "", "0", {}, ", line 1: end of file while reading"},
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside that of TempDirTest.
class ReadTest : public textio_test::TempDirTest, public ::testing::WithParamInterface<ReadCase> {};

// Compares bytes, because == takes -0.0 and 0.0 for equal and the Underflow case tells them apart.
// Any NaN matches any other, whatever its sign or payload.
bool same(double a, double b) { return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0; }

TEST_P(ReadTest, Reads) {
  const ReadCase& c = GetParam();
  write_file("input.txt", c.content);
  InputFile file(path("input.txt"));
  std::vector<double> values;
  std::string error;
  try {
    for (const char* r = c.reads; *r != '\0'; ++r) {
      if (*r == 'i') {
        values.push_back(file.read_int());
      } else if (*r == 'r') {
        values.push_back(file.read_real());
      } else {
        // The digit is the number of values: '5' gives a row of five. The values reach the list
        // only after read_reals returns, so a failed read leaves no part of a row behind.
        std::vector<double> row(static_cast<std::size_t>(*r - '0'));
        file.read_reals(row);
        values.insert(values.end(), row.begin(), row.end());
      }
    }
  } catch (const FatalError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, c.error == nullptr ? "" : path("input.txt") + c.error);
  ASSERT_EQ(values.size(), c.values.size());
  for (std::size_t k = 0; k < c.values.size(); ++k) {
    EXPECT_TRUE(same(values[k], c.values[k])) << "value " << k << ": " << values[k] << " instead of " << c.values[k];
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

class InputFileTest : public textio_test::TempDirTest {};

TEST_F(InputFileTest, MissingFileIsCreatedEmpty) {
  const std::string name = path("seropositives.txt");
  InputFile file(name);
  // The constructor alone creates the file, before any read. ASSERT ends the test here if it did
  // not, as file_size throws on a missing file.
  ASSERT_TRUE(std::filesystem::is_regular_file(name));
  EXPECT_EQ(std::filesystem::file_size(name), 0u);
  try {
    file.read_int();
    FAIL() << "read from an empty file succeeded";
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()), name + ", line 1: end of file while reading");
  }
}

TEST_F(InputFileTest, OpenFailuresNameTheFile) {
  // Opening creates a missing file but not a missing directory, and a directory cannot be opened
  // as a file. These messages carry no line number, since no line was read.
  struct {
    std::string path;
    std::string reason;
  } const cases[] = {
      {path("missing/seropositives.txt"), "No such file or directory"},
      {dir_.string(), "Is a directory"},
  };
  for (const auto& c : cases) {
    try {
      InputFile file(c.path);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const FatalError& e) {
      EXPECT_EQ(std::string(e.what()), "cannot open " + c.path + ": " + c.reason);
    }
  }
}

TEST_F(InputFileTest, LineNumbers) {
  write_file("f.txt", "1\n\n2 3\n4\n");
  InputFile file(path("f.txt"));
  // Zero until the first line is read; after that, the number of the last line taken.
  EXPECT_EQ(file.line_number(), 0);
  file.read_int();
  EXPECT_EQ(file.line_number(), 1);
  double row[2];
  file.read_reals(row);  // starts on line 2, finds the values on line 3
  EXPECT_EQ(file.line_number(), 3);
  EXPECT_EQ(file.read_real(), 4.0);
  EXPECT_EQ(file.line_number(), 4);
}

TEST_F(InputFileTest, LongLinesAndTokens) {
  // A line of megabytes, a token of a megabyte, and a long token in a message.
  std::string many;
  for (int k = 0; k < 500000; ++k) many += "1.5 ";
  const std::string long_digits = "1" + std::string(1 << 20, '0');
  // The 1 stands at decimal place 1048577 and the exponent moves it back by as many, so the value
  // is exactly 1. Neither the length of the fraction nor the size of the exponent may decide the
  // range alone.
  const std::string long_fraction = "0." + std::string(1 << 20, '0') + "1e1048577";
  write_file("f.txt", many + "\n" + long_fraction + "\n" + long_digits + "\n" + std::string(100, 'x') + "\n");
  InputFile file(path("f.txt"));
  double row[3];
  file.read_reals(row);
  EXPECT_EQ(row[2], 1.5);
  EXPECT_EQ(file.read_real(), 1.0);
  try {
    file.read_real();
    ADD_FAILURE() << "1e1048576 was read";
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()).find(", line 3: real number out of the range of a double, found '1000"),
              std::string::npos)
        << e.what();
  }
  try {
    file.read_real();
    ADD_FAILURE() << "a word was read";
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()), path("f.txt") + ", line 4: expected a real number, found '" +
                                         std::string(40, 'x') + "...'");
  }
}

// A table whose file ends early names the row and how much of it was there;
// a value that is not a number keeps its line.
TEST_F(InputFileTest, RowsCutShortByTheEnd) {
  struct {
    const char* content;  // a count, then rows of five numbers
    std::string error;    // after the file name
  } const cases[] = {
      {"2\n1 2 3 4 5\n1 2 3 4", ": row 2 of 2 has 4 of 5 numbers (end of file at line 4)"},
      {"2\n1 2 3 4 5\n1 2\n3\n\n", ": row 2 of 2 has 3 of 5 numbers (end of file at line 6)"},
      {"3\n1 2 3 4 5\n", ": row 2 of 3 is missing (end of file at line 3)"},
      {"2147483647\n1 2 3 4 5\n", ": row 2 of 2147483647 is missing (end of file at line 3)"},
      {"2\n1 2 3 4 5\n1 2 x 4 5\n", ", line 3: expected a real number, found 'x'"},
  };
  for (const auto& c : cases) {
    write_file("table.txt", c.content);
    InputFile file(path("table.txt"));
    const std::int64_t rows = file.read_int();
    std::string error;
    try {
      double row[5];
      // Rows count from 1, as the messages do. The 64-bit counter can pass a count of 2147483647,
      // where a 32-bit one would overflow; here the exception ends that loop at row 2.
      for (std::int64_t i = 1; i <= rows; ++i) file.read_row(row, i, rows);
    } catch (const FatalError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, path("table.txt") + c.error) << c.content;
  }
}

TEST_F(InputFileTest, LineBeyondTheLimitFails) {
  // The limit is passed by blanks alone, with the number behind it. A reader that cut the line at
  // the limit would see a blank line and report the end of the file, hiding the number it lost.
  write_file("f.txt", std::string(InputFile::kMaxLineLength + 1, ' ') + "1\n");
  InputFile file(path("f.txt"));
  try {
    file.read_real();
    FAIL() << "an overlong line was read";
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              path("f.txt") + ", line 1: line longer than " + std::to_string(InputFile::kMaxLineLength) + " characters");
  }
}

}  // namespace
