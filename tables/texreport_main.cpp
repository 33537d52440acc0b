// texreport: the LaTeX table bodies from the built-in survey data and the
// mixed-test result files.
#include "builtin_survey.hpp"
#include "table_files.hpp"
#include "textio/program.hpp"
#include "write_tables.hpp"

int main() {
  return textio::run_program("texreport", textio::StandardOutput::kMessagesOnly, [] {
    tables::TableFiles files;
    tables::write_tables(tables::builtin_survey_groups(), files, tables::kTexreportWidths);
  });
}
