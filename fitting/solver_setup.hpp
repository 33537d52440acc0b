#pragma once
// The solver settings and variable bounds of every subproblem of the run,
// fixed once by the main program, and the solver's workspace.
#include <array>
#include <vector>

#include "solver/algencan.hpp"

namespace fitting {

struct SolverSetup {
  solver::Settings settings;       // tolerances, room, file names, parameter lines
  std::array<bool, 11> coded{};    // which callback slots are provided
  bool checkder = false;           // no derivative check
  std::vector<double> l;           // lower bounds of the n variables
  std::vector<double> u;           // upper bounds of the n variables
  solver::Workspace workspace;     // reused by every call
  solver::Outputs outputs;         // room for what the solver reports; never read
};

// Sets the run's values: slots 1 to 6 provided, room 10000 and 10000,
// epsfeas = epsopt = 1e-8, efstain 1e-4, eostain 1e-12, efacc = eoacc 1e-4,
// no files, "ITERATIONS-OUTPUT-DETAIL 0"; bounds 0 .. 1e20 for the n - 1
// parameters and -1e20 .. 0 for the auxiliary variable.
void fix_solver_settings(SolverSetup& setup, int n);

}  // namespace fitting
