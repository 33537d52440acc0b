/*
 * Describes the two programs under test and prepares and checks what their tests share. Fixtures
 * are found under a directory fixed at build time, and prepare_complete_run puts them into a
 * WorkDirectory before the program is started there. Afterwards the tests compare its output with
 * read_fixture, or pass the RunResult to failed_with_message.
 */
#include "table_writers.hpp"

#include <sstream>

namespace tables_test {

const TableWriter& texreport() {
  static const TableWriter writer{"texreport", TEXREPORT_EXE, "latex_mixed_texreport.txt", 4};
  return writer;
}

const TableWriter& texreport2() {
  static const TableWriter writer{"texreport2", TEXREPORT2_EXE, "latex_mixed_texreport2.txt", 5};
  return writer;
}

std::vector<TableWriter> both_table_writers() { return {texreport(), texreport2()}; }

std::filesystem::path fixture(const std::string& relative) {
  return std::filesystem::path(TABLES_FIXTURE_DIR) / relative;
}

std::string read_fixture(const std::string& relative) { return test_support::read_file(fixture(relative)); }

std::vector<std::string> survey_fixture_rows() {
  std::vector<std::string> rows = split_lines(read_fixture("seropositives_29.txt"));
  // Needs a fixture with at least one line, since erase must be given an existing element.
  rows.erase(rows.begin());  // the count
  // split_lines removed the line ends, and callers join the rows without adding any.
  for (std::string& row : rows) row += '\n';
  return rows;
}

void prepare_complete_run(const WorkDirectory& directory) {
  directory.copy_into_output(fixture("results"));
  directory.write("output/seropositives.txt", read_fixture("seropositives_29.txt"));
}

::testing::AssertionResult failed_with_message(const RunResult& run, const TableWriter& writer,
                                               const std::string& fragment) {
  const std::string prefix = writer.name + ": ";
  // The first line end must also be the last character, which rules out a second line and an
  // unfinished one.
  const bool one_line = !run.err.empty() && run.err.find('\n') == run.err.size() - 1;
  if (ended_with_failure_status(run) && run.out.empty() && one_line &&
      run.err.compare(0, prefix.size(), prefix) == 0 && run.err.find(fragment) != std::string::npos) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "status " << run.status << ", standard output '" << run.out
                                       << "', standard error '" << run.err << "', expected a message with '"
                                       << fragment << "'";
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final line end does not produce an extra empty line: "a\nb\n" gives two lines, and an empty
  // text gives none.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tables_test
