#pragma once
// texreport2's survey data: the survey table output/seropositives.txt.
#include "survey_groups.hpp"
#include "textio/input_file.hpp"

namespace tables {

// Reads the survey count and every row it announces (rows after the 29th are
// read and must be well formed, lines after the last row are never read) and
// returns rows 1 to 29 with their ages truncated toward zero.
//
// A count below 29 leaves nothing to fill latex_sero_body with: it ends the
// program through FatalError before any row is read, so before any output
// file exists.
SurveyGroups read_survey_groups(textio::InputFile& survey);

}  // namespace tables
