/*
 * Entry of the solver: algencan screens its input, sizes the workspace, binds the callbacks to the
 * problem and leaves the iterations to detail::solve. The parameter lines are read first, because
 * the report needs its output level even when the other arguments are rejected. The rejected and
 * the solved path both fill outputs and end in report.summary.
 */
#include "solver/algencan.hpp"

#include "arguments.hpp"
#include "outer_iterations.hpp"
#include "report.hpp"
#include "workspace.hpp"

namespace solver {

// Returns string literals, so the pointer stays valid for the whole run and must not be freed.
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

Workspace::Workspace() : impl_(std::make_unique<Impl>()) {}
Workspace::~Workspace() = default;

void Workspace::Impl::reserve(int n_new, int m_new) {
  // Only growth allocates; a smaller problem reuses the buffers.
  if (n_new <= n && m_new <= m) return;
  // Each dimension keeps its own maximum: buffers made for (4, 10) and then asked for (6, 2) are
  // sized for (6, 10). These are capacities; the size of the current problem goes to problem.bind.
  n = std::max(n, n_new);
  m = std::max(m, m_new);
  const auto sn = static_cast<std::size_t>(n);
  const auto sm = static_cast<std::size_t>(m);
  inner.reserve(n, m);
  finish.reserve(n, m);
  estimate.reserve(n, m);
  c.resize(sm);
  lambda_bar.resize(sm);
  lambda.resize(sm);
  lambda_hat.resize(sm);
  trial_x.resize(sn);
  trial_lambda.resize(sm);
  trial_c.resize(sm);
  gradient.resize(sn);
  objective_gradient.resize(sn);
  jacobian.resize(sm * sn);
}

void algencan(const Callbacks& callbacks, const Settings& settings, int n, std::span<double> x,
              std::span<const double> l, std::span<const double> u, int m,
              std::span<double> lambda, std::span<const bool> equatn, std::span<const bool> linear,
              const std::array<bool, 11>& coded, bool checkder, Outputs& outputs,
              Workspace& workspace) {
  Workspace::Impl& w = workspace.impl();
  // A negative value means the file has not been looked for yet; the answer is kept in the
  // workspace for later calls.
  if (w.silent < 0) w.silent = detail::silent_file_present() ? 1 : 0;
  detail::Parameters parameters;
  const bool parameters_valid = detail::read_parameters(settings, parameters);
  const detail::Report report(w.silent == 1,
                              parameters_valid ? parameters.iterations_output_detail : 0);
  detail::IterationCounts counts;
  if (!parameters_valid || !detail::arguments_valid(callbacks, settings, n, x, l, u, m, lambda,
                                                    equatn, linear, coded, checkder)) {
    outputs = Outputs{};
    outputs.inform = kInvalidArgument;
    report.summary(n, m, outputs, counts);
    return;
  }
  w.reserve(n, m);
  w.problem.bind(callbacks, n, m, equatn, settings.jcnnzmax, settings.hnnzmax);
  // From here the arrays travel as bare pointers without lengths, which relies on arguments_valid
  // having compared every span with n or m.
  const detail::Box box{l.data(), u.data()};
  outputs = detail::solve(w, settings, box, x.data(), lambda.data(), report, counts);
  report.summary(n, m, outputs, counts);
}

}  // namespace solver
