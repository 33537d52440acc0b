// texreport2: the LaTeX table bodies from the survey table
// output/seropositives.txt and the mixed-test result files.
#include "survey_table.hpp"
#include "table_files.hpp"
#include "textio/input_file.hpp"
#include "textio/program.hpp"
#include "write_tables.hpp"

int main() {
  return textio::run_program("texreport2", textio::StandardOutput::kMessagesOnly, [] {
    // The survey table is read whole before any other file is opened, so a
    // bad table leaves every output file as it was.
    textio::InputFile survey("output/seropositives.txt");
    const tables::SurveyGroups groups = tables::read_survey_groups(survey);
    tables::TableFiles files;
    tables::write_tables(groups, files, tables::kTexreport2Widths);
  });
}
