#pragma once
// A small dense augmented Lagrangian solver for
//
//   minimise f(x)  subject to  h_i(x) = 0 (equatn[i]),  c_i(x) <= 0 (others),
//                              l <= x <= u,
//
// with the calling interface of the ALGENCAN library's entry `algencan`: the
// eleven callbacks in slot order, the settings, the problem arrays and the
// five outputs. It is this project's own implementation of a safeguarded
// Powell-Hestenes-Rockafellar augmented Lagrangian method (see algencan.cpp),
// built for a handful of variables and a few dozen constraints.
//
// Callback protocol (the library's): `flag` = 0 means evaluated, anything
// else a failed evaluation. `x` points to n values, x[0] being variable 1.
// Constraint numbers `ind` and the variable, row and column numbers that the
// callbacks return count from 1. Sparse gradients are (variable, value)
// lists and Hessians lower-triangle (row >= column) (row, column, value)
// lists, with their count; `lim` is the room for entries, and the callback
// sets `lmem` true (and leaves the arrays alone) when its entries do not fit.
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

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
  int jcnnzmax = 10000;    // room for constraint-gradient entries
  int hnnzmax = 10000;     // room for Hessian entries
  double epsfeas = 1e-8;   // feasibility tolerance (sup-norm of infeasibility)
  double epsopt = 1e-8;    // optimality tolerance (sup-norm of projected Lagrangian gradient)
  double efstain = 1e-4;   // infeasibility above which a stationary point of it is reported
  double eostain = 1e-12;  // optimality tolerance of that stationarity test
  double efacc = 1e-4;     // feasibility level at which the final Newton phase may start
  double eoacc = 1e-4;     // optimality level at which the final Newton phase may start
  std::string outputfnm = std::string(80, ' ');  // must be blank: no output file
  std::string specfnm = std::string(80, ' ');    // must be blank: no specification file
  int nvparam = 1;                                // parameter lines read from vparam
  std::array<std::string, 10> vparam{};           // "KEYWORD value" lines
};

// Outputs: arguments 34 to 38.
struct Outputs {
  double f = 0.0;        // objective at the returned point
  double cnorm = 0.0;    // sup-norm of infeasibility at the returned point
  double snorm = 0.0;    // complementarity: sup over inequalities of |min(-c_i, lambda_i)|
  double nlpsupn = 0.0;  // sup-norm of the projected gradient of the Lagrangian
  int inform = 0;        // status, see Inform
};

// Values of Outputs::inform.
enum Inform : int {
  kSolved = 0,                   // epsfeas and epsopt both met
  kInfeasibleStationary = 1,     // stationary point of the infeasibility (efstain, eostain)
  kIterationLimit = 2,           // outer or inner iteration limit reached
  kEvaluationFailed = 3,         // a callback returned flag != 0
  kNotEnoughRoom = 4,            // a callback reported lmem (room jcnnzmax / hnnzmax too small)
  kInvalidArgument = 5,          // inconsistent sizes, l > u, checkder, a file name, a bad vparam
};

// Short text for an inform value ("solved", ...).
const char* inform_text(int inform);

// Reused between calls: after the first call of a given size no call
// allocates. Holds no result of a previous call that a later call reads.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  Impl* impl_;
};

// The entry. Arguments in the library's order: callbacks (1-11), settings
// (12-23), n, x, l, u, m, lambda, equatn, linear, coded, checkder (24-33),
// outputs (34-38); then the workspace. x and lambda are read as the start and
// overwritten with the final point and multipliers (Lagrangian
// f + sum lambda_i c_i, lambda_i >= 0 for inequalities). Unless a file named
// ".silent" exists in the working directory, a short report is written on
// standard output.
void algencan(const Callbacks& callbacks, const Settings& settings, int n, std::span<double> x,
              std::span<const double> l, std::span<const double> u, int m,
              std::span<double> lambda, std::span<const bool> equatn, std::span<const bool> linear,
              const std::array<bool, 11>& coded, bool checkder, Outputs& outputs,
              Workspace& workspace);

}  // namespace solver
