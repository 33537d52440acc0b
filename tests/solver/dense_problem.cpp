/*
 * Turns a densely written problem into the solver's sparse callbacks and runs the solver on it.
 * The callbacks keep a reference to the problem, so it must live as long as they are used;
 * run_solver meets this by building them for a single call. The solver counts constraints, rows
 * and columns from 1 and the dense problem from 0, and the shift is made here.
 */
#include "dense_problem.hpp"

#include <algorithm>

namespace solver_test {

solver::Callbacks callbacks_of(const DenseProblem& p) {
  solver::Callbacks cb;
  cb.evalf = [&p](int, const double* x, double& f, int& flag) {
    f = p.f(x);
    flag = 0;
  };
  cb.evalg = [&p](int, const double* x, double* g, int& flag) {
    p.grad(x, g);
    flag = 0;
  };
  // Counts the nonzero entries before writing any, so nnz tells the room needed even when lmem is
  // set and the arrays stay untouched. For the HS35 Hessian this gives five entries: (1,1), (2,1),
  // (2,2), (3,1) and (3,3). It is copied into the callbacks because they outlive this function.
  auto triangle = [](int n, const std::vector<double>& h, int* row, int* col, double* val,
                     int& nnz, int lim, bool& lmem) {
    int count = 0;
    for (int r = 0; r < n; ++r)
      for (int k = 0; k <= r; ++k)
        if (h[r * n + k] != 0.0) ++count;
    nnz = count;
    lmem = count > lim;
    if (lmem) return;
    count = 0;
    for (int r = 0; r < n; ++r)
      for (int k = 0; k <= r; ++k)
        if (h[r * n + k] != 0.0) {
          row[count] = r + 1;
          col[count] = k + 1;
          val[count] = h[r * n + k];
          ++count;
        }
  };
  cb.evalh = [&p, triangle](int n, const double* x, int* row, int* col, double* val, int& nnz,
                            int lim, bool& lmem, int& flag) {
    std::vector<double> h(n * n, 0.0);
    p.hess(x, h.data());
    triangle(n, h, row, col, val, nnz, lim, lmem);
    flag = 0;
  };
  cb.evalc = [&p](int, const double* x, int ind, double& c, int& flag) {
    c = p.c(x, ind - 1);
    flag = 0;
  };
  cb.evaljac = [&p](int n, const double* x, int ind, int* var, double* val, int& nnz, int lim,
                    bool& lmem, int& flag) {
    flag = 0;
    // The count is set before the room is tested, as the caller needs it in both cases. Zero
    // entries are passed on too, so it is n for each constraint.
    nnz = n;
    lmem = n > lim;
    if (lmem) return;
    std::vector<double> g(n);
    p.cgrad(x, ind - 1, g.data());
    for (int j = 0; j < n; ++j) {
      var[j] = j + 1;
      val[j] = g[j];
    }
  };
  cb.evalhc = [&p, triangle](int n, const double* x, int ind, int* row, int* col, double* val,
                             int& nnz, int lim, bool& lmem, int& flag) {
    std::vector<double> h(n * n, 0.0);
    p.chess(x, ind - 1, h.data());
    triangle(n, h, row, col, val, nnz, lim, lmem);
    flag = 0;
  };
  return cb;
}

solver::Settings standard_settings() {
  solver::Settings s;
  s.jcnnzmax = 10000;
  s.hnnzmax = 10000;
  s.epsfeas = 1e-8;
  s.epsopt = 1e-8;
  s.efstain = 1e-4;
  s.eostain = 1e-12;
  s.efacc = 1e-4;
  s.eoacc = 1e-4;
  // The solver rejects file names that are not blank, so both are 80 blanks.
  s.outputfnm = std::string(80, ' ');
  s.specfnm = std::string(80, ' ');
  s.nvparam = 1;
  s.vparam[0] = "ITERATIONS-OUTPUT-DETAIL 0";
  s.vparam[0].resize(80, ' ');
  return s;
}

// The true slots are, in order, evalf, evalg, evalh, evalc, evaljac and evalhc, the same six that
// callbacks_of fills in.
std::array<bool, 11> six_slots_coded() {
  return {true, true, true, true, true, true, false, false, false, false, false};
}

// A std::vector<bool> packs its values and cannot be viewed as a span of bool, hence the separate
// array. It has at least one element, so the pointer is valid even when there are no constraints.
Flags::Flags(const std::vector<int>& values)
    : data_(new bool[std::max<std::size_t>(values.size(), 1)]), size_(values.size()) {
  for (std::size_t i = 0; i < size_; ++i) data_[i] = values[i] != 0;
}

// An empty x or lambda selects the default, p.x0 or m zeros. Without a workspace the call uses a
// fresh one, so nothing carries over from earlier runs; passing one lets several calls share it.
Run run_solver(const DenseProblem& p, const solver::Settings& settings,
               std::vector<double> lambda, std::vector<double> x, solver::Workspace* workspace) {
  Run run;
  run.x = x.empty() ? p.x0 : std::move(x);
  run.lambda = lambda.empty() ? std::vector<double>(p.m, 0.0) : std::move(lambda);
  const solver::Callbacks cb = callbacks_of(p);
  const Flags equatn(p.equality);
  // All constraints are declared nonlinear, also those that happen to be linear.
  const Flags linear(std::vector<int>(p.m, 0));
  solver::Workspace own;
  solver::algencan(cb, settings, p.n, run.x, p.l, p.u, p.m, run.lambda, equatn.span(),
                   linear.span(), six_slots_coded(), false, run.outputs,
                   workspace != nullptr ? *workspace : own);
  return run;
}

}  // namespace solver_test
