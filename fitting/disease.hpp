#pragma once
// The three diseases in the order in which everything treats them.
#include <array>
#include <string_view>

namespace fitting {

struct Disease {
  std::string_view name;                 // as in the result file names
  std::string_view title;                // progress title line
  int column;                            // survey column, from 1
  std::array<double, 3> starting_point;  // a, b, c
};

inline constexpr std::array<Disease, 3> kDiseases{{
    {"measles", "OVO Algorithm for Measles", 2, {0.197, 0.287, 0.021}},
    {"mumps", "OVO Algorithm for Mumps", 3, {0.156, 0.25, 0.0}},
    {"rubella", "OVO Algorithm for Rubella", 4, {0.0628, 0.178, 0.02}},
}};

}  // namespace fitting
