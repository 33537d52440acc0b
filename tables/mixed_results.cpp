#include "mixed_results.hpp"

#include <algorithm>
#include <new>
#include <string>

#include "survey_groups.hpp"
#include "textio/program.hpp"

namespace tables {

std::int64_t OutlierRange::rows() const {
  return std::int64_t{out_sup} - std::int64_t{out_inf} + 1;
}

OutlierRange read_outlier_range(textio::InputFile& file) {
  OutlierRange range;
  range.out_inf = file.read_int();
  range.out_sup = file.read_int();
  return range;
}

namespace {

// Enough for every range the fitting program writes; beyond it the table
// grows only as rows are actually read.
constexpr std::int64_t kInitialRows = 64;

MixedRow read_mixed_row(std::int64_t groups_kept, TableFiles& files) {
  MixedRow row;
  row[0] = static_cast<double>(groups_kept);
  row[1] = files.fobj_measles.read_real();
  row[2] = files.iterations_measles.read_real();
  row[3] = files.fobj_mumps.read_real();
  row[4] = files.iterations_mumps.read_real();
  row[5] = files.fobj_rubella.read_real();
  row[6] = files.iterations_rubella.read_real();
  return row;
}

}  // namespace

std::vector<MixedRow> read_mixed_results(const OutlierRange& range, TableFiles& files) {
  const std::int64_t k = range.rows();
  std::vector<MixedRow> results;
  if (k <= 0) {
    return results;
  }
  try {
    results.reserve(static_cast<std::size_t>(std::min(k, kInitialRows)));
  } catch (const std::bad_alloc&) {
    textio::allocation_error_exit("out of memory for the mixed-test table");
  }
  for (std::int64_t l = 1; l <= k; ++l) {
    // 64-bit: with out_inf near the 32-bit limits the count leaves 32 bits
    // and then prints as asterisks.
    const std::int64_t groups_kept = kAgeGroups + 1 - std::int64_t{range.out_inf} - l;
    const MixedRow row = read_mixed_row(groups_kept, files);
    try {
      results.push_back(row);
    } catch (const std::bad_alloc&) {
      textio::allocation_error_exit("out of memory for row " + std::to_string(l) + " of the mixed-test table");
    }
  }
  return results;
}

}  // namespace tables
