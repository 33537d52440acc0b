#pragma once
// The proximal subproblem of one OVO trial, posed to the solver:
//
//   minimise z  subject to  g_i . d + (sigma/2) ||d||^2 - z <= 0  (i = 1..m),
//   0 <= a, b, c <= 1e20,  -1e20 <= z <= 0,   d = (a, b, c) - xk,
//
// through the solver's eleven callbacks (six provided, five answering -1).
// The callbacks read xk, grad and sigma of the fit state and nothing else.
#include <span>

#include "fit_state.hpp"
#include "solver/algencan.hpp"

namespace fitting {

// Euclidean norm with running scaling: zeros are skipped (a NaN is not), and
// the sum of squares is kept relative to the largest magnitude so far.
// Every norm and every squared distance of the fitting program is formed
// with it (a square as the norm times itself).
double scaled_norm(std::span<const double> v);

// The scaled norm of the difference p - r, element by element in order.
double scaled_distance(std::span<const double> p, std::span<const double> r);

// The callbacks myevalf .. myevalhlp of the subproblem; they hold a
// reference to `state`, which must outlive them.
solver::Callbacks ovo_callbacks(const FitState& state);

}  // namespace fitting
