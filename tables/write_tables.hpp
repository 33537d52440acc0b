#pragma once
// The run both table writers share once their survey groups are known and
// their nine files are open.
#include "latex_mixed_body.hpp"
#include "survey_groups.hpp"
#include "table_files.hpp"

namespace tables {

// latex_sero_body first, so that it is complete whatever fails later; then
// the outlier range and every result value; latex_mixed_body only after all
// of them were read. The two output files are closed with a check at the end.
void write_tables(const SurveyGroups& groups, TableFiles& files,
                  const MixedIntegerWidths& widths);

}  // namespace tables
