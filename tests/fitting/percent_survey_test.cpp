// The fitting program on the bundled survey table given in percent (every
// proportion times 100), with the solver's report on: the constraint
// gradients of its subproblems reach some 1e3 to 1e4, and every subproblem
// must still be solved (inform 0). The inform counts are printed whether or
// not the test passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "program_run.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

// The bundled table with columns 2, 3 and 4 multiplied by 100, each written
// in its shortest decimal form (0.207 becomes 20.7, as a table in percent
// would give it).
std::string percent_table(const std::string& table) {
  std::istringstream in(table);
  int rows = 0;
  in >> rows;
  std::ostringstream out;
  out << rows << "\n";
  for (int r = 0; r < rows; ++r) {
    double v[5];
    for (double& x : v) in >> x;
    char line[160];
    std::snprintf(line, sizeof line, "%.10g %.10g %.10g %.10g %.10g\n", v[0], v[1] * 100.0,
                  v[2] * 100.0, v[3] * 100.0, v[4]);
    out << line;
  }
  EXPECT_TRUE(in) << "the bundled table has fewer rows than its count";
  return out.str();
}

struct SolveCounts {
  std::map<int, int> informs;  // inform value -> solves
  int reports = 0;             // solver status lines
  int subproblems = 0;         // trials in the iteration tables
};

// The solver's status line ("... inform <k>: <text>") gives a solve; an
// iteration-table row (2X,I6,10X,I4,...) gives its trial count in the I4.
SolveCounts count_solves(const std::string& out) {
  static const std::regex status(" inform (-?[0-9]+): ");
  static const std::regex row("^  [ 0-9]{5}[0-9] {10}[ 0-9]{3}[0-9] {6}.*");
  SolveCounts counts;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, status)) {
      ++counts.informs[std::stoi(m[1].str())];
      ++counts.reports;
    } else if (std::regex_match(line, row)) {
      counts.subproblems += std::stoi(line.substr(18, 4));
    }
  }
  return counts;
}

std::string figures(const SolveCounts& counts) {
  std::ostringstream s;
  s << "percent survey: " << counts.reports << " solver reports, " << counts.subproblems
    << " subproblems;";
  for (const auto& [inform, solves] : counts.informs) s << " inform " << inform << ": " << solves;
  return s.str();
}

TEST(PercentSurvey, EverySubproblemEndsWithInformZero) {
  const test_support::ScratchDir dir;
  fs::create_directory(dir.path() / "output");
  write_file(dir.path() / "output" / "seropositives.txt", percent_table(read_file(SURVEY_TABLE)));
  ASSERT_FALSE(fs::exists(dir.path() / ".silent"));
  const test_support::RunResult run = test_support::run_in(SEROPOSITIVES_EXE, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;

  const SolveCounts counts = count_solves(run.out);
  const std::string line = figures(counts);
  std::cout << line << std::endl;
  RecordProperty("figures", line);
  EXPECT_GT(counts.subproblems, 0);
  EXPECT_EQ(counts.reports, counts.subproblems) << line;
  const auto solved = counts.informs.find(0);
  EXPECT_EQ(solved == counts.informs.end() ? 0 : solved->second, counts.reports) << line;
}

}  // namespace
