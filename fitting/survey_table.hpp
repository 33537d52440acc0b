#pragma once
// Reading the survey table: a count, then that many rows of five numbers.
#include <string>

#include "main_record.hpp"

namespace fitting {

inline constexpr const char* kSurveyPath = "output/seropositives.txt";

// Reads the count and the rows into record.data and sets record.samples.
// A count whose outlier record cannot be indexed in 32 bits ends the run
// before any row is read; rows are stored as they arrive, so a count larger
// than the file reserves no memory for rows that are not there.
void read_survey_table(const std::string& path, MainRecord& record);

}  // namespace fitting
