#include "survey_table.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "integer_field.hpp"
#include "textio/fatal_error.hpp"

namespace tables {

namespace {

// Age, measles, mumps, rubella, and a fifth value no table shows.
using SurveyRow = std::array<double, 5>;

// The count is only a claim of the file: the rows are stored as they are
// read, so a count of billions ends at the first missing row instead of
// claiming memory for it. Capacity grows geometrically but never past the
// count.
void make_room_for_row(std::vector<SurveyRow>& disease_data, std::int32_t count,
                       const std::string& path) {
  if (disease_data.size() < disease_data.capacity()) {
    return;
  }
  const std::size_t wanted = std::min<std::size_t>(
      static_cast<std::size_t>(count), std::max<std::size_t>(64, 2 * disease_data.capacity()));
  try {
    disease_data.reserve(wanted);
  } catch (const std::bad_alloc&) {
    throw textio::FatalError(path + ": cannot obtain " +
                             std::to_string(wanted * sizeof(SurveyRow)) +
                             " bytes for the survey table");
  }
}

}  // namespace

SurveyGroups read_survey_groups(textio::InputFile& survey) {
  const std::int32_t count = survey.read_int();
  if (count < kAgeGroups) {
    throw textio::FatalError(survey.path() + ", line " + std::to_string(survey.line_number()) +
                             ": the survey count is " + std::to_string(count) + ", below the " +
                             std::to_string(kAgeGroups) + " age groups that the table shows");
  }
  std::vector<SurveyRow> disease_data;
  for (std::int64_t i = 1; i <= count; ++i) {  // 64-bit: the count may be INT32_MAX
    make_room_for_row(disease_data, count, survey.path());
    SurveyRow row;
    survey.read_row(row, i, count);
    disease_data.push_back(row);
  }

  SurveyGroups groups;
  for (std::size_t g = 0; g < kAgeGroups; ++g) {
    groups.age[g] = truncate_to_int32(disease_data[g][0]);
    groups.measles[g] = disease_data[g][1];
    groups.mumps[g] = disease_data[g][2];
    groups.rubella[g] = disease_data[g][3];
  }
  return groups;
}

}  // namespace tables
