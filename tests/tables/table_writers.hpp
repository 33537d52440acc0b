#pragma once
// The two programs under test and the fixture files they run on.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "work_directory.hpp"

namespace tables_test {

struct TableWriter {
  std::string name;
  std::string executable;
  std::string mixed_fixture;  // expected latex_mixed_test.txt for fixtures/results
  int groups_kept_width;      // width of the first field of a latex_mixed_body line
};

// Test names show the program, not the bytes of the struct.
inline void PrintTo(const TableWriter& writer, std::ostream* out) { *out << writer.name; }

const TableWriter& texreport();
const TableWriter& texreport2();
std::vector<TableWriter> both_table_writers();

std::filesystem::path fixture(const std::string& relative);
std::string read_fixture(const std::string& relative);

// The 29 data lines of fixtures/seropositives_29.txt (the built-in survey
// data), each with its line end.
std::vector<std::string> survey_fixture_rows();

// Everything a complete run of either program needs: the survey table and the
// result files of a run with the outlier range 1 to 10.
void prepare_complete_run(const WorkDirectory& directory);

std::vector<std::string> split_lines(const std::string& text);

// The run ended as a failure must: a failure status of its own, nothing on
// standard output, and one message line "<program>: ..." holding `fragment`
// on standard error (a sanitizer report or a second message fails this).
::testing::AssertionResult failed_with_message(const RunResult& run, const TableWriter& writer,
                                               const std::string& fragment);

}  // namespace tables_test
