/*
 * Prints the progress and the result of a solve on standard output. The silent switch holds back
 * every line, while the detail level gates only the lines for single iterations and finishing
 * phases. No totals are kept here: the figures arrive as arguments.
 */
#include "report.hpp"

#include <unistd.h>

#include <cstdio>

namespace solver::detail {

// The path is relative, so the answer depends on the working directory at the time of the call.
// Only existence is tested, not content, and a failing access counts as absent.
bool silent_file_present() { return ::access(".silent", F_OK) == 0; }

Report::Report(bool silent, int detail) : enabled_(!silent), detail_(detail) {}

void Report::outer_iteration(int k, double rho, const KktMeasures& measures, int inner) const {
  if (!enabled_ || detail_ <= 0) return;
  std::printf(" outer %3d  rho %9.2E  cnorm %9.2E  snorm %9.2E  nlpsupn %9.2E  inner %3d\n", k,
              rho, measures.cnorm, measures.snorm, measures.nlpsupn, inner);
}

void Report::finish(const char* where, bool success, int steps, const KktMeasures& measures) const {
  if (!enabled_ || detail_ <= 0) return;
  std::printf(" newton (%s) %2d steps  cnorm %9.2E  snorm %9.2E  nlpsupn %9.2E  %s\n", where,
              steps, measures.cnorm, measures.snorm, measures.nlpsupn,
              success ? "accepted" : "not accepted");
}

void Report::summary(int n, int m, const Outputs& outputs, const IterationCounts& counts,
                     const ScaleFactors& scaling) const {
  if (!enabled_) return;
  std::printf(" Solver (augmented Lagrangian): n = %d, m = %d\n", n, m);
  // With scaling inhibited there are no factors worth showing, so this line is left out.
  if (!scaling.inhibited)
    std::printf(" scale factors: objective %9.2E, smallest of the constraints %9.2E\n",
                scaling.objective, scaling.smallest_constraint);
  std::printf(" f = %17.10E  cnorm = %9.2E  snorm = %9.2E  nlpsupn = %9.2E\n", outputs.f,
              outputs.cnorm, outputs.snorm, outputs.nlpsupn);
  std::printf(" iterations: outer %d, inner %d, newton %d; inform %d: %s\n", counts.outer,
              counts.inner, counts.newton, outputs.inform, inform_text(outputs.inform));
}

}  // namespace solver::detail
