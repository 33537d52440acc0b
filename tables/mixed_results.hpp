#pragma once
// mixed_results: per number of outliers, the number of age groups kept and
// the final order value and outer-iteration count of each disease, read from
// the mixed-test result files.
#include <array>
#include <cstdint>
#include <vector>

#include "table_files.hpp"

namespace tables {

// Columns: groups kept; then objective and iterations of measles, of mumps
// and of rubella. Iteration counts are held as read, as reals.
using MixedRow = std::array<double, 7>;

struct OutlierRange {
  std::int32_t out_inf = 0;
  std::int32_t out_sup = 0;
  // The number of rows, out_sup - out_inf + 1, which can exceed 32 bits.
  std::int64_t rows() const;
};

// Two reads of one integer each from output/num_mixed_test.txt.
OutlierRange read_outlier_range(textio::InputFile& file);

// Row l takes the next line of each result file, in the order measles
// objective, measles iterations, mumps ..., rubella iterations. No rows when
// out_sup < out_inf; no result file is read then.
//
// The table grows as its rows are read instead of being sized by the range up
// front: the range comes from a file, and a range of billions of rows must
// end at the first value the result files lack, not claim memory for rows
// that cannot exist. Memory that really runs out ends the program with the
// allocation message.
std::vector<MixedRow> read_mixed_results(const OutlierRange& range, TableFiles& files);

}  // namespace tables
