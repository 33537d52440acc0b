#pragma once
// The augmented Lagrangian method proper: the start, the outer iterations
// with their multiplier and penalty updates, the stopping tests, and the
// hand-over to the finishing Newton phase.
#include "report.hpp"
#include "solver/algencan.hpp"
#include "workspace.hpp"

namespace solver::detail {

// x (n) and lambda (m) are the caller's arrays: read as the start,
// overwritten with the result. Arguments are already checked.
Outputs solve(Workspace::Impl& w, const Settings& settings, const Box& box, double* x,
              double* lambda, const Report& report, IterationCounts& counts);

}  // namespace solver::detail
