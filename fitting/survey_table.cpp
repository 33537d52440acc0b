/*
 * Loads the survey samples into the shared record, row after row in one flat array, after checking
 * the count.
 */
#include "survey_table.hpp"

#include <cstdint>
#include <limits>

#include "textio/fatal_error.hpp"
#include "textio/input_file.hpp"

namespace fitting {

void read_survey_table(const std::string& path, MainRecord& record) {
  textio::InputFile file(path);
  const std::int32_t samples = file.read_int();
  // Multiplied in 64 bits so that the product itself cannot wrap before the test. With sup - inf +
  // 1 = 10, a count of 71582788 gives 2147483640 and passes; one more gives 2147483670 and throws.
  const std::int64_t record_entries =
      std::int64_t{3} * samples * (record.sup - record.inf + 1);
  if (record_entries > std::numeric_limits<std::int32_t>::max()) {
    throw textio::FatalError(path + ", line " + std::to_string(file.line_number()) +
                             ": survey count " + std::to_string(samples) +
                             " is too large (the outlier record would need " +
                             std::to_string(record_entries) + " entries)");
  }
  record.samples = samples;
  record.data.clear();
  double row[kSurveyColumns];
  for (int i = 1; i <= samples; ++i) {
    file.read_reals(row);
    record.data.insert(record.data.end(), row, row + kSurveyColumns);
  }
}

}  // namespace fitting
