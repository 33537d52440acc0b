/*
 * Fills a SolverSetup with the fixed solver options and with bounds sized to n, replacing earlier
 * ones.
 */
#include "solver_setup.hpp"

#include <string>

namespace fitting {

namespace {

std::string padded_to_80(const std::string& text) {
  std::string field = text;
  field.resize(80, ' ');
  return field;
}

}  // namespace

void fix_solver_settings(SolverSetup& setup, int n) {
  // Must agree with ovo_callbacks: the five slots marked false are those that answer -1.
  setup.coded = {true, true, true, true, true, true, false, false, false, false, false};
  setup.checkder = false;

  solver::Settings& s = setup.settings;
  s.jcnnzmax = 10000;
  s.hnnzmax = 10000;
  s.epsfeas = 1.0e-8;
  s.epsopt = 1.0e-8;
  s.efstain = 1.0e-4;
  s.eostain = 1.0e-12;
  s.efacc = 1.0e-4;
  s.eoacc = 1.0e-4;
  s.outputfnm = padded_to_80("");
  s.specfnm = padded_to_80("");
  s.nvparam = 1;
  s.vparam[0] = padded_to_80("ITERATIONS-OUTPUT-DETAIL 0");

  setup.l.assign(n, 0.0);
  setup.u.assign(n, 1.0e20);
  // The auxiliary variable comes last, so its bounds overwrite the parameter bounds just assigned.
  setup.l[n - 1] = -1.0e20;
  setup.u[n - 1] = 0.0;
}

}  // namespace fitting
