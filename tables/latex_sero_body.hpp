#pragma once
// latex_sero_body: the survey data as 15 rows of a LaTeX tabular, groups 1 to
// 15 on the left and 16 to 29 on the right. Rows 1 to 14 have eight cells,
// row 15 seven (its right side is three empty cells).
#include <array>
#include <string>

#include "survey_groups.hpp"
#include "textio/output_file.hpp"

namespace tables {

inline constexpr int kSeroBodyLines = 15;

std::array<std::string, kSeroBodyLines> latex_sero_body(const SurveyGroups& groups);

void write_latex_sero_body(const SurveyGroups& groups, textio::OutputFile& file);

}  // namespace tables
