#pragma once
// The two summary files written after the mixed test.
#include <span>

namespace fitting {

// output/solutions_ovo.txt: three lines "(ES12.6,1X,ES12.6,1X,ES12.6)", line
// k holding parameter k of xsol in its first field and 0 in the other two.
// output/outliers.txt: noutliers, then entries 1 .. 3 noutliers of the
// outlier record, one "(I2)" line each.
void export_summary(std::span<const double> xsol, std::span<const int> outliers, int noutliers);

}  // namespace fitting
