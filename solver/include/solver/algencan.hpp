#pragma once
// A small dense augmented Lagrangian solver for
//
//   minimise f(x)  subject to  h_i(x) = 0 (equatn[i]),  c_i(x) <= 0 (others),
//                              l <= x <= u,
//
// with the calling interface of the ALGENCAN library's entry `algencan`: the
// eleven callbacks in slot order, the settings, the problem arrays and the
// five outputs. It is this project's own implementation of a safeguarded
// Powell-Hestenes-Rockafellar augmented Lagrangian method, built for a
// handful of variables and a few dozen constraints:
//
// - outer iterations update the multiplier estimates (kept in a box) and the
//   penalty parameter;
// - each subproblem minimises the augmented Lagrangian over the bounds by a
//   projected Newton method with exact second derivatives and a line search
//   (projected-gradient fallback);
// - once feasibility is within `efacc` and optimality within `eoacc`, Newton
//   steps on the KKT system finish the solve: each step is a small convex QP
//   whose solution picks the active constraints (dependent active gradients
//   are handled by nonnegative least squares), followed by the Newton step
//   on the KKT system of those constraints, repeated until the steps reach
//   rounding level. Variables that end on a bound are set to it exactly.
// - a start that is not that near first tries two such Newton steps and
//   keeps going only if they land within `efacc` and `eoacc` (a warm start
//   from the solution of a nearby problem does; otherwise the outer
//   iterations begin from the start as passed).
// - multipliers: least-squares multipliers at the start judge how
//   near it is and supply constraint curvature to the first subproblem; the
//   augmented Lagrangian's estimates start from `lambda` as passed.
//
// Callback protocol (the library's): `flag` = 0 means evaluated, anything
// else a failed evaluation. `x` points to n values, x[0] being variable 1.
// Constraint numbers `ind` and the variable, row and column numbers that the
// callbacks return count from 1. Sparse gradients are (variable, value)
// lists and Hessians lower-triangle (row >= column) (row, column, value)
// lists, with their count; repeated entries are summed. `lim` is the room
// for entries (`jcnnzmax` for a constraint gradient, `hnnzmax` for a
// Hessian, at most 2^20), and the callback sets `lmem` true (and leaves the
// arrays alone) when its entries do not fit. Only slots 1 to 6 are called.
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace solver {

struct Callbacks {
  // slot 1: f(x)
  std::function<void(int n, const double* x, double& f, int& flag)> evalf;
  // slot 2: gradient of f, n dense entries
  std::function<void(int n, const double* x, double* g, int& flag)> evalg;
  // slot 3: Hessian of f, sparse lower triangle
  std::function<void(int n, const double* x, int* hrow, int* hcol, double* hval, int& hnnz,
                     int lim, bool& lmem, int& flag)>
      evalh;
  // slot 4: constraint ind
  std::function<void(int n, const double* x, int ind, double& c, int& flag)> evalc;
  // slot 5: gradient of constraint ind, sparse
  std::function<void(int n, const double* x, int ind, int* jcvar, double* jcval, int& jcnnz,
                     int lim, bool& lmem, int& flag)>
      evaljac;
  // slot 6: Hessian of constraint ind, sparse lower triangle
  std::function<void(int n, const double* x, int ind, int* hcrow, int* hccol, double* hcval,
                     int& hcnnz, int lim, bool& lmem, int& flag)>
      evalhc;
  // slots 7 to 11: combined forms; never called by this solver
  std::function<void(int n, const double* x, double& f, int m, double* c, int& flag)> evalfc;
  std::function<void(int n, const double* x, double* g, int m, int* jcfun, int* jcvar,
                     double* jcval, int& jcnnz, int lim, bool& lmem, int& flag)>
      evalgjac;
  std::function<void(int n, const double* x, double* g, int m, double* p, double* q, bool work,
                     bool& gotj, int& flag)>
      evalgjacp;
  std::function<void(int n, const double* x, int m, const double* lambda, double sf,
                     const double* sc, int* hlrow, int* hlcol, double* hlval, int& hlnnz, int lim,
                     bool& lmem, int& flag)>
      evalhl;
  std::function<void(int n, const double* x, int m, const double* lambda, double sf,
                     const double* sc, const double* p, double* hp, bool& goth, int& flag)>
      evalhlp;
};

// Settings: arguments 12 to 23 of the library's entry.
struct Settings {
  int jcnnzmax = 10000;    // room for the entries of one constraint gradient
  int hnnzmax = 10000;     // room for the entries of one Hessian
  double epsfeas = 1e-8;   // feasibility tolerance (cnorm and snorm)
  double epsopt = 1e-8;    // optimality tolerance (nlpsupn)
  double efstain = 1e-4;   // infeasibility above which a stationary point of it ends the solve
  double eostain = 1e-12;  // sup-norm of the projected infeasibility gradient taken as stationary
  double efacc = 1e-4;     // cnorm at which the finishing Newton phase may start
  double eoacc = 1e-4;     // nlpsupn at which the finishing Newton phase may start
  std::string outputfnm = std::string(80, ' ');  // must be blank: no output file
  std::string specfnm = std::string(80, ' ');    // must be blank: no file of solver options
  int nvparam = 1;                                // parameter lines read from vparam (0..10)
  std::array<std::string, 10> vparam{};           // "KEYWORD value" lines; blank lines are skipped
};

// Outputs: arguments 34 to 38. The solver works on the problem scaled by
// the factors sf (objective) and sc_i (constraint i) formed from the
// gradients at the start, sf = 1 / max(1, ||grad f(x0)||_inf) and
// sc_i = 1 / max(1, ||grad c_i(x0)||_inf), each at least 1e-8; the
// tolerances apply to that problem. Where every factor is 1 nothing is
// scaled. f is unscaled; cnorm, snorm and nlpsupn are those of the scaled
// problem, the measures that the tolerances judge.
struct Outputs {
  double f = 0.0;        // objective at the returned point (unscaled)
  double cnorm = 0.0;    // scaled: sup over constraints of |sc_i h_i| and max(sc_i c_i, 0)
  double snorm = 0.0;    // scaled: sup over inequalities of |min(-sc_i c_i, lambda_i sf / sc_i)|
  double nlpsupn = 0.0;  // scaled: sup-norm of P(x - grad L_s) - x, L_s = sf f + sum lambda_i sf c_i,
                         // P the projection on [l, u]
  int inform = 0;        // status, see Inform
};

// Values of Outputs::inform. Whatever the value, x and lambda hold the best
// point known when the solve ended and the best multipliers known at that
// point (for kInvalidArgument: the input, untouched; for a failed
// evaluation at the start: the start, x projected on the box).
enum Inform : int {
  // cnorm <= epsfeas, snorm <= epsfeas and nlpsupn <= epsopt (scaled
  // measures, see Outputs). When rounding
  // of x alone moves grad L by more than epsopt (huge second derivatives),
  // nlpsupn is allowed that rounding effect on top of epsopt.
  kSolved = 0,
  // cnorm > efstain at a point where the projected gradient of the
  // infeasibility 0.5 sum(h_i^2) + 0.5 sum(max(c_i, 0)^2) has sup-norm
  // <= eostain: a stationary point of the infeasibility, likely infeasible.
  kInfeasibleStationary = 1,
  // The outer iterations ran out (50) without meeting the tolerances, also
  // when line searches can make no more progress (an unbounded objective,
  // inconsistent derivatives).
  kIterationLimit = 2,
  // A callback returned flag != 0, returned an entry count outside 0..lim
  // or an index outside 1..n, or f, c or a derivative was not finite at the
  // starting point.
  kEvaluationFailed = 3,
  // A callback set lmem: the room jcnnzmax or hnnzmax is too small.
  kNotEnoughRoom = 4,
  // n < 1, m < 0, an array shorter than n or m, a missing required
  // callback (slots 1 to 3, and 4 to 6 when m > 0, marked coded and set),
  // x, lambda, l or u not a number (x and lambda must be finite), l > u,
  // jcnnzmax or hnnzmax < 0, checkder true, a non-blank outputfnm or
  // specfnm, nvparam outside 0..10, or a vparam line that is not
  // "ITERATIONS-OUTPUT-DETAIL k" with an integer k.
  kInvalidArgument = 5,
};

// Short text for an inform value ("solved", ...).
const char* inform_text(int inform);

// Reused between calls: after the first call of a given size (n, m and the
// room) no call allocates. Holds no result of a previous call that a later
// call reads, except one: whether ".silent" exists in the working directory
// is looked up at the first call with the workspace (the lookup is a system
// call that would cost as much as a small solve) and kept.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  friend struct WorkspaceAccess;
};

// The entry. Arguments in the library's order: callbacks (1-11), settings
// (12-23), n, x, l, u, m, lambda, equatn, linear, coded, checkder (24-33),
// outputs (34-38); then the workspace. x and lambda are read as the start
// (x is projected on [l, u]; lambda is the first multiplier estimate) and
// overwritten with the final point and multipliers of the problem as given
// (Lagrangian f + sum lambda_i c_i, lambda_i >= 0 for inequalities). `linear` is
// accepted and not used. Unless a file named ".silent" exists in the working
// directory, a short report is written on standard output (with the scale
// factors when one of them is not 1); the vparam line
// "ITERATIONS-OUTPUT-DETAIL k" with k > 0 adds one line per iteration.
void algencan(const Callbacks& callbacks, const Settings& settings, int n, std::span<double> x,
              std::span<const double> l, std::span<const double> u, int m,
              std::span<double> lambda, std::span<const bool> equatn, std::span<const bool> linear,
              const std::array<bool, 11>& coded, bool checkder, Outputs& outputs,
              Workspace& workspace);

}  // namespace solver
