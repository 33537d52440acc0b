#pragma once
// latex_mixed_body: one LaTeX tabular row of eight cells per row of
// mixed_results. The two table writers differ only in the widths of the
// four integer fields.
#include <string>

#include "mixed_results.hpp"

namespace tables {

struct MixedIntegerWidths {
  int groups_kept;
  int measles_iterations;
  int mumps_iterations;
  int rubella_iterations;
};

inline constexpr MixedIntegerWidths kTexreportWidths{4, 4, 4, 4};   // 64-character lines
inline constexpr MixedIntegerWidths kTexreport2Widths{5, 5, 5, 4};  // 67-character lines

// Integer columns are truncated toward zero; NaN or a truncation outside 32
// bits prints as asterisks. Objectives are ES9.3, with textio's rendering of
// the non-finite values: "      NaN", " Infinity" and "-Infinity" (nine
// columns each, so the row stays aligned and says what the fit returned).
std::string latex_mixed_line(const MixedRow& row, const MixedIntegerWidths& widths);

}  // namespace tables
