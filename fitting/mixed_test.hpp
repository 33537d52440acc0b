#pragma once
// The experiment: for measles, mumps and rubella, one OVO fit for every
// number of outliers from out_inf to out_sup, each from the disease's
// starting point; progress on standard output, one line per fit in each of
// the disease's three result files, and the range in output/num_mixed_test.txt.
#include "main_record.hpp"

namespace fitting {

// Method settings of every fit.
inline constexpr double kDelta = 0.0005;
inline constexpr double kSigmin = 0.1;
inline constexpr double kGamma = 5.0;

// Each disease's fits store their outliers at the start of the disease's
// block of out_sup entries (blocks at 0, out_sup and 2 out_sup), so the
// summary shows the fit with out_sup outliers of each disease.
void mixed_test(int out_inf, int out_sup, MainRecord& record);

}  // namespace fitting
