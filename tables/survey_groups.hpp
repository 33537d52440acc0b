#pragma once
// The 29 age groups that latex_sero_body shows, whichever program supplies
// them: texreport has them built in, texreport2 takes rows 1 to 29 of the
// survey table.
#include <array>
#include <cstdint>
#include <optional>

namespace tables {

inline constexpr int kAgeGroups = 29;

struct SurveyGroups {
  // Lower bound of each group in whole years. Empty where the value read has
  // no 32-bit truncation (NaN, or beyond the range): the field then holds
  // asterisks like any value that does not fit.
  std::array<std::optional<std::int32_t>, kAgeGroups> age{};
  std::array<double, kAgeGroups> measles{};
  std::array<double, kAgeGroups> mumps{};
  std::array<double, kAgeGroups> rubella{};
};

}  // namespace tables
