#pragma once
// Checks of the entry's arguments and the reading of the vparam lines.
#include <array>
#include <span>

#include "solver/algencan.hpp"

namespace solver::detail {

struct Parameters {
  int iterations_output_detail = 0;  // "ITERATIONS-OUTPUT-DETAIL k"; 0 when absent
};

// Reads lines 1..nvparam: blank lines are skipped; every other line must be
// "ITERATIONS-OUTPUT-DETAIL k" (keyword in any case, k an integer, blanks
// around). Returns false on any other line or an nvparam outside 0..10.
bool read_parameters(const Settings& settings, Parameters& parameters);

// Everything kInvalidArgument covers except the vparam lines.
bool arguments_valid(const Callbacks& callbacks, const Settings& settings, int n,
                     std::span<const double> x, std::span<const double> l,
                     std::span<const double> u, int m, std::span<const double> lambda,
                     std::span<const bool> equatn, std::span<const bool> linear,
                     const std::array<bool, 11>& coded, bool checkder);

}  // namespace solver::detail
