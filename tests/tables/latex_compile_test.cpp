// The bodies are meant to be pasted into a LaTeX tabular: both bodies, from
// the fixture results and from values that print as asterisks or words,
// compile in a minimal document with a real LaTeX engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "table_writers.hpp"
#include "work_directory.hpp"

namespace tables_test {
namespace {

namespace fs = std::filesystem;

bool pdflatex_available() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::istringstream directories(path);
  for (std::string directory; std::getline(directories, directory, ':');) {
    if (!directory.empty() && fs::exists(fs::path(directory) / "pdflatex")) return true;
  }
  return false;
}

// Eight columns: every row of both bodies has eight cells but the last row
// of latex_sero_body, which has seven.
std::string document_for(const std::string& body_directory) {
  std::string text = "\\documentclass{article}\n\\begin{document}\n";
  for (const char* body : {"latex_sero.txt", "latex_mixed_test.txt"}) {
    text += "\\begin{tabular}{cccccccc}\n\\input{" + body_directory + "/" + body + "}\n\\end{tabular}\n\n";
  }
  return text + "\\end{document}\n";
}

void write_bodies(const WorkDirectory& directory, const TableWriter& writer, bool hostile_values) {
  prepare_complete_run(directory);
  if (hostile_values) {
    // Asterisks, a three-digit exponent and the non-finite renderings.
    directory.write("output/fobj_mixed_measles.txt", " NaN\n -1\n 1e-150\n");
    directory.write("output/iterations_mixed_measles.txt", " 10000\n NaN\n 99999\n");
    directory.write("output/fobj_mixed_mumps.txt", " Infinity\n -Infinity\n 0\n");
    directory.write("output/num_mixed_test.txt", "-2147483647\n-2147483645\n");
  }
  const RunResult run = directory.run(writer.executable);
  ASSERT_EQ(run.status, 0) << run.err;
}

class LatexCompile : public ::testing::TestWithParam<TableWriter> {};

TEST_P(LatexCompile, BothBodiesCompileInATabular) {
  if (!pdflatex_available()) GTEST_SKIP() << "pdflatex not found (Debian package texlive-latex-base)";
  for (const bool hostile_values : {false, true}) {
    SCOPED_TRACE(hostile_values ? "hostile values" : "fixture results");
    WorkDirectory directory;
    write_bodies(directory, GetParam(), hostile_values);
    directory.write("table.tex", document_for("output"));
    directory.write("compile", "#!/bin/sh\nexec pdflatex -interaction=nonstopmode -halt-on-error -no-shell-escape table.tex\n");
    fs::permissions(directory.path("compile"), fs::perms::owner_all);
    const RunResult latex = directory.run(directory.path("compile"));
    EXPECT_EQ(latex.status, 0) << latex.out;
    EXPECT_TRUE(directory.exists("table.pdf"));
    const std::string log = directory.read("table.log");
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(BothWriters, LatexCompile, ::testing::ValuesIn(both_table_writers()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tables_test
