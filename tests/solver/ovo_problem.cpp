/*
 * Turns an OvoProblem into the callbacks, bounds and start that the solver is called with. The
 * constraint callbacks read grad, xk and sigma through a reference at each evaluation, so a later
 * change of sigma shows in callbacks already made. Constraint and variable numbers count from 1 on
 * the solver's side and from 0 in the arrays here. solve_ovo brings the pieces together, and
 * solve_ovo_cold only chooses the start.
 */
#include "ovo_problem.hpp"

#include "dense_problem.hpp"

namespace solver_test {

double OvoProblem::constraint(const double* x, int i) const {
  const double* g = &grad[static_cast<std::size_t>(i) * 3];
  double dot = 0.0;
  double dd = 0.0;
  for (int j = 0; j < 3; ++j) {
    const double d = x[j] - xk[j];
    dot += g[j] * d;
    dd += d * d;
  }
  return dot + 0.5 * sigma * dd - x[3];
}

solver::Callbacks ovo_problem_callbacks(const OvoProblem& p) {
  solver::Callbacks cb;
  cb.evalf = [](int, const double* x, double& f, int& flag) {
    f = x[3];
    flag = 0;
  };
  cb.evalg = [](int, const double*, double* g, int& flag) {
    g[0] = g[1] = g[2] = 0.0;
    g[3] = 1.0;
    flag = 0;
  };
  // The objective is z alone, so its Hessian has no entries.
  cb.evalh = [](int, const double*, int*, int*, double*, int& nnz, int, bool& lmem, int& flag) {
    nnz = 0;
    lmem = false;
    flag = 0;
  };
  cb.evalc = [&p](int, const double* x, int ind, double& c, int& flag) {
    c = p.constraint(x, ind - 1);
    flag = 0;
  };
  cb.evaljac = [&p](int, const double* x, int ind, int* var, double* val, int& nnz, int lim,
                    bool& lmem, int& flag) {
    flag = 0;
    // The count is set before the room is checked; with lim below 4 the callback returns with lmem
    // true and writes no entry.
    nnz = 4;
    lmem = nnz > lim;
    if (lmem) return;
    const double* g = &p.grad[static_cast<std::size_t>(ind - 1) * 3];
    for (int j = 0; j < 3; ++j) {
      var[j] = j + 1;
      // The derivative of g . d + (sigma/2) ||d||^2 in p_j; z enters the constraint as -z, which
      // gives the fixed -1 in the fourth entry.
      val[j] = g[j] + p.sigma * (x[j] - p.xk[j]);
    }
    var[3] = 4;
    val[3] = -1.0;
  };
  // The Hessian is sigma on the diagonal of p for every constraint, so the constraint number is
  // not used, and z, being linear, adds no fourth entry.
  cb.evalhc = [&p](int, const double*, int, int* row, int* col, double* val, int& nnz, int lim,
                   bool& lmem, int& flag) {
    flag = 0;
    nnz = 3;
    lmem = nnz > lim;
    if (lmem) return;
    for (int j = 0; j < 3; ++j) {
      row[j] = col[j] = j + 1;
      val[j] = p.sigma;
    }
  };
  return cb;
}

const std::vector<double>& ovo_lower_bounds() {
  static const std::vector<double> l = {0.0, 0.0, 0.0, -1e20};
  return l;
}

const std::vector<double>& ovo_upper_bounds() {
  static const std::vector<double> u = {1e20, 1e20, 1e20, 0.0};
  return u;
}

OvoRun solve_ovo(const OvoProblem& problem, std::vector<double> x, std::vector<double> lambda,
                 solver::Workspace& workspace) {
  // The solver works on run.x and run.lambda: they hold the start going in and are what the caller
  // gets back.
  OvoRun run{std::move(x), std::move(lambda), {}};
  const int m = problem.m();
  const Flags no(std::vector<int>(static_cast<std::size_t>(m), 0));
  solver::algencan(ovo_problem_callbacks(problem), standard_settings(), 4, run.x,
                   ovo_lower_bounds(), ovo_upper_bounds(), m, run.lambda, no.span(), no.span(),
                   six_slots_coded(), false, run.outputs, workspace);
  return run;
}

// At p = xk the step d is 0, so with z = 0 each c_i starts at exactly 0.
OvoRun solve_ovo_cold(const OvoProblem& problem, solver::Workspace& workspace) {
  return solve_ovo(problem, {problem.xk[0], problem.xk[1], problem.xk[2], 0.0},
                   std::vector<double>(static_cast<std::size_t>(problem.m()), 0.0), workspace);
}

}  // namespace solver_test
