/*
 * Runs one solve from the caller's arrays and back to them. The arguments are checked before the
 * workspace is sized and bound to the problem, the projected start is loaded into the workspace,
 * and the method iterates there. Its final point is then converted from the scaled problem to the
 * one the caller posed. The workspace outlives the call, so state that a solve depends on is set
 * again each time.
 */
#include "solver/algencan.hpp"

#include <algorithm>

#include "arguments.hpp"
#include "method/augmented_lagrangian.hpp"
#include "method/penalty_function.hpp"
#include "report.hpp"
#include "workspace.hpp"

namespace solver {

const char* inform_text(int inform) {
  switch (inform) {
    case kSolved:
      return "solved: feasibility and optimality tolerances met";
    case kInfeasibleStationary:
      return "stationary point of the infeasibility: problem likely infeasible";
    case kIterationLimit:
      return "iteration limit reached without meeting the tolerances";
    case kEvaluationFailed:
      return "evaluation failed (callback flag, entry count or index, or non-finite start)";
    case kNotEnoughRoom:
      return "not enough room for the derivative entries (jcnnzmax, hnnzmax)";
    case kInvalidArgument:
      return "invalid argument";
    default:
      return "unknown inform value";
  }
}

namespace {

// The start as the method takes it: x projected on the box, the
// multipliers safeguarded.
void load_start(detail::WorkspaceBuffers& w, const detail::Box& box, const double* x,
                const double* lambda) {
  const int n = w.problem.n();
  const int m = w.problem.m();
  // std::clamp needs l <= u, which the argument check has established by now. A start of 5 with
  // bounds 0 and 2 becomes 2.
  for (int j = 0; j < n; ++j) w.current.x[j] = std::clamp(x[j], box.l[j], box.u[j]);
  for (int i = 0; i < m; ++i)
    w.current.lambda[i] = detail::safeguarded_multiplier(lambda[i], w.problem.equatn()[i]);
  // Drops the factors that an earlier solve left in the reused workspace.
  w.scaling = detail::ScaleFactors{};
}

// The point and the multipliers of the problem as given:
// lambda_i = lambda_s,i sc_i / sf.
Outputs hand_back(const detail::WorkspaceBuffers& w, const detail::MethodResult& result,
                  double* x, double* lambda) {
  const int n = w.problem.n();
  const int m = w.problem.m();
  std::copy(w.current.x.begin(), w.current.x.begin() + n, x);
  Outputs outputs;
  if (w.scaling.inhibited) {
    std::copy(w.current.lambda.begin(), w.current.lambda.begin() + m, lambda);
    outputs.f = w.current.f;
  } else {
    const double sf = w.scaling.objective;
    // Dividing the scaled Lagrangian sf f + sum lambda_s,i sc_i c_i by sf gives the unscaled one,
    // hence this factor. With sf = 0.5, sc_i = 0.1 and a scaled multiplier of 2, the caller gets
    // 0.4.
    for (int i = 0; i < m; ++i) lambda[i] = w.current.lambda[i] * w.constraint_scale[i] / sf;
    outputs.f = w.current.f / sf;
  }
  outputs.cnorm = result.measures.cnorm;
  outputs.snorm = result.measures.snorm;
  outputs.nlpsupn = result.measures.nlpsupn;
  outputs.inform = result.inform;
  return outputs;
}

}  // namespace

void algencan(const Callbacks& callbacks, const Settings& settings, int n, std::span<double> x,
              std::span<const double> l, std::span<const double> u, int m,
              std::span<double> lambda, std::span<const bool> equatn, std::span<const bool> linear,
              const std::array<bool, 11>& coded, bool checkder, Outputs& outputs,
              Workspace& workspace) {
  detail::WorkspaceBuffers& w = WorkspaceAccess::buffers(workspace);
  // A negative value means that the lookup has not been made; 0 or 1 is its kept answer.
  if (w.silent < 0) w.silent = detail::silent_file_present() ? 1 : 0;
  detail::Parameters parameters;
  const bool parameters_valid = detail::read_parameters(settings, parameters);
  // Built before the arguments are judged, because a rejected call also prints a summary.
  const detail::Report report(w.silent == 1,
                              parameters_valid ? parameters.iterations_output_detail : 0);
  detail::IterationCounts counts;
  if (!parameters_valid || !detail::arguments_valid(callbacks, settings, n, x, l, u, m, lambda,
                                                    equatn, linear, coded, checkder)) {
    // Clears whatever the caller's struct held, so that only the status carries information.
    // Returning here keeps a bad n or m from reaching the buffers.
    outputs = Outputs{};
    outputs.inform = kInvalidArgument;
    report.summary(n, m, outputs, counts, detail::ScaleFactors{});
    return;
  }
  w.reserve(n, m);
  // Must come before load_start, which takes n, m and the equality flags from the bound problem.
  w.problem.bind(callbacks, n, m, equatn, settings.jcnnzmax, settings.hnnzmax);
  const detail::Box box{l.data(), u.data()};
  load_start(w, box, x.data(), lambda.data());
  detail::AugmentedLagrangian method(w, settings, box, report, counts);
  const detail::MethodResult result = method.run();
  // Done for every status that the method returns, so x and lambda are overwritten even when the
  // solve did not succeed.
  outputs = hand_back(w, result, x.data(), lambda.data());
  report.summary(n, m, outputs, counts, w.scaling);
}

}  // namespace solver
