/*
 * Loads the survey into one flat array, appending row after row, so that row i begins at entry (i
 * - 1) * kSurveyColumns. The count is checked against the size of the outlier record first. One
 * row buffer is then filled and appended in turn.
 */
#include "survey_table.hpp"

#include <cstdint>
#include <limits>
#include <new>

#include "textio/fatal_error.hpp"
#include "textio/input_file.hpp"
#include "textio/program.hpp"

namespace fitting {

namespace {

// The rows are stored as they arrive; memory that runs out while they grow
// is the survey array that could not be created.
void store_row(const double (&row)[kSurveyColumns], int i, const std::string& path, MainRecord& record) {
  try {
    record.data.insert(record.data.end(), row, row + kSurveyColumns);
  } catch (const std::bad_alloc&) {
    textio::allocation_error_exit("out of memory for row " + std::to_string(i) + " of the survey table " +
                                  path);
  }
}

}  // namespace

void read_survey_table(const std::string& path, MainRecord& record) {
  textio::InputFile file(path);
  const std::int32_t samples = file.read_int();
  // The 64-bit factor comes first so that the product is formed in 64 bits. With sup - inf + 1 =
  // 100, a count of 7158278 gives 2147483400 entries and passes, while 7158279 gives 2147483700
  // and is refused.
  const std::int64_t record_entries =
      std::int64_t{3} * samples * (record.sup - record.inf + 1);
  if (record_entries > std::numeric_limits<std::int32_t>::max()) {
    throw textio::FatalError(path + ", line " + std::to_string(file.line_number()) +
                             ": survey count " + std::to_string(samples) +
                             " is too large (the outlier record would need " +
                             std::to_string(record_entries) + " entries)");
  }
  record.samples = samples;
  // Appending relies on this: rows left from an earlier read would shift every index.
  record.data.clear();
  double row[kSurveyColumns];
  for (int i = 1; i <= samples; ++i) {
    file.read_row(row, i, samples);
    store_row(row, i, path, record);
  }
}

}  // namespace fitting
