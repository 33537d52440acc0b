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
  rows.erase(rows.begin());  // the count
  for (std::string& row : rows) row += '\n';
  return rows;
}

void prepare_complete_run(const WorkDirectory& directory) {
  directory.copy_into_output(fixture("results"));
  directory.write("output/seropositives.txt", read_fixture("seropositives_29.txt"));
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tables_test
