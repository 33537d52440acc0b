/*
 * Holds all mixed rows in memory between reading and writing, so a failed read stops the run
 * before the first mixed line; the outlier range comes first because it sets the row count.
 */
#include "write_tables.hpp"

#include "latex_sero_body.hpp"
#include "mixed_results.hpp"

namespace tables {

void write_tables(const SurveyGroups& groups, TableFiles& files,
                  const MixedIntegerWidths& widths) {
  write_latex_sero_body(groups, files.latex_sero);
  const OutlierRange range = read_outlier_range(files.num_mixed_test);
  const std::vector<MixedRow> mixed_results = read_mixed_results(range, files);
  for (const MixedRow& row : mixed_results) {
    files.latex_mixed_test.write_line(latex_mixed_line(row, widths));
  }
  files.latex_sero.close();
  files.latex_mixed_test.close();
}

}  // namespace tables
