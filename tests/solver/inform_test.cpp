// Each inform code on a problem made to trigger it. Whatever the code, the
// call returns normally with x inside the bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "dense_problem.hpp"
#include "bundled_gradients.hpp"
#include "hock_schittkowski.hpp"

namespace {

using solver_test::DenseProblem;
using solver_test::Flags;
using solver_test::run_solver;
using solver_test::standard_settings;

// Arguments of one call on HS35, each test changing one of them.
struct Call {
  // Has to stay the first member: x, l and u below copy from it, and members are initialised in
  // declaration order.
  DenseProblem p = solver_test::hs35().problem;
  solver::Settings settings = standard_settings();
  std::vector<double> x = p.x0;
  std::vector<double> l = p.l;
  std::vector<double> u = p.u;
  std::vector<double> lambda = std::vector<double>(1, 0.25);
  std::vector<int> equatn = std::vector<int>(1, 0);
  // n and m are kept apart from the vector sizes, so that a test can make them disagree with the
  // lengths of x and lambda.
  int n = 3;
  int m = 1;
  std::array<bool, 11> coded = solver_test::six_slots_coded();
  bool checkder = false;
  // Empty unless a test sets it. The callbacks exist only inside run(), so a test that replaces or
  // wraps one has to do it through this hook.
  std::function<void(solver::Callbacks&)> change_callbacks;

  // Makes the call on the members themselves, so after it x and lambda hold what the solver left
  // there, and the tests read them from the Call.
  solver::Outputs run() {
    solver::Callbacks cb = solver_test::callbacks_of(p);
    if (change_callbacks) change_callbacks(cb);
    const Flags eq(equatn);
    solver::Outputs out;
    // Starts below kSolved, which is 0, so that a call that never set inform could not pass for a
    // solved one.
    out.inform = -1;
    solver::Workspace w;
    solver::algencan(cb, settings, n, x, l, u, m, lambda, eq.span(), eq.span(), coded, checkder,
                     out, w);
    return out;
  }
};

// One way to spoil an otherwise accepted Call. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct InvalidCase {
  std::string name;
  std::function<void(Call&)> make_invalid;
};

class InvalidArgument : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidArgument, IsReportedAndLeavesXAndLambdaAlone) {
  Call call;
  GetParam().make_invalid(call);
  // Copied after make_invalid has run, so the comparison is with the arguments as passed,
  // including the altered ones.
  const std::vector<double> x = call.x;
  const std::vector<double> lambda = call.lambda;
  const solver::Outputs out = call.run();
  EXPECT_EQ(out.inform, solver::kInvalidArgument);
  // Runs over the vector's own size rather than n, since in some cases n is 0 or larger than x.
  for (std::size_t j = 0; j < x.size(); ++j) {
    // NaN compares unequal even to itself, so the entry that nan_start plants is skipped while the
    // other two are still compared.
    if (!std::isnan(x[j])) {
      EXPECT_EQ(call.x[j], x[j]);
    }
  }
  for (std::size_t i = 0; i < lambda.size(); ++i) {
    if (std::isfinite(lambda[i])) {
      EXPECT_EQ(call.lambda[i], lambda[i]);
    }
  }
}

// Fills a text with blanks to 80 characters, the same length as the blank parameter line in
// ValidArguments; resize would cut a longer text.
std::string padded(std::string s) {
  s.resize(80, ' ');
  return s;
}

// In the size cases only one side changes: x_shorter_than_n leaves 2 entries against n = 3, and
// lambda_shorter_than_m leaves none against m = 1. The two not_coded cases clear an entry of
// coded, whereas hessian_missing leaves coded as it is and empties the callback itself.
INSTANTIATE_TEST_SUITE_P(
    Arguments, InvalidArgument,
    ::testing::Values(
        InvalidCase{"checkder", [](Call& c) { c.checkder = true; }},
        InvalidCase{"outputfnm", [](Call& c) { c.settings.outputfnm = padded("solver.out"); }},
        InvalidCase{"specfnm", [](Call& c) { c.settings.specfnm = padded("algencan.dat"); }},
        InvalidCase{"lower_above_upper", [](Call& c) { c.l[1] = 2.0, c.u[1] = 1.0; }},
        InvalidCase{"nan_bound", [](Call& c) { c.u[0] = std::nan(""); }},
        InvalidCase{"nan_start", [](Call& c) { c.x[2] = std::nan(""); }},
        InvalidCase{"infinite_multiplier",
                    [](Call& c) { c.lambda[0] = std::numeric_limits<double>::infinity(); }},
        InvalidCase{"no_variables", [](Call& c) { c.n = 0; }},
        InvalidCase{"negative_m", [](Call& c) { c.m = -1; }},
        InvalidCase{"x_shorter_than_n", [](Call& c) { c.x.resize(2); }},
        InvalidCase{"lambda_shorter_than_m", [](Call& c) { c.lambda.clear(); }},
        InvalidCase{"negative_room", [](Call& c) { c.settings.jcnnzmax = -1; }},
        InvalidCase{"objective_not_coded", [](Call& c) { c.coded[0] = false; }},
        InvalidCase{"constraint_gradient_not_coded", [](Call& c) { c.coded[4] = false; }},
        InvalidCase{"hessian_missing", [](Call& c) {
                      c.change_callbacks = [](solver::Callbacks& cb) { cb.evalh = nullptr; };
                    }},
        InvalidCase{"nvparam_above_10", [](Call& c) { c.settings.nvparam = 11; }},
        InvalidCase{"nvparam_negative", [](Call& c) { c.settings.nvparam = -1; }},
        InvalidCase{"unknown_keyword",
                    [](Call& c) { c.settings.vparam[0] = padded("OUTER-ITERATIONS-LIMIT 5"); }},
        InvalidCase{"detail_not_an_integer",
                    [](Call& c) { c.settings.vparam[0] = padded("ITERATIONS-OUTPUT-DETAIL x"); }},
        InvalidCase{"detail_missing",
                    [](Call& c) { c.settings.vparam[0] = padded("ITERATIONS-OUTPUT-DETAIL"); }},
        InvalidCase{"detail_trailing_text",
                    [](Call& c) { c.settings.vparam[0] = padded("ITERATIONS-OUTPUT-DETAIL 1 2"); }},
        InvalidCase{"bad_line_after_good", [](Call& c) {
                      // With nvparam at 2 the second line counts as well. The first keeps its
                      // standard content, so checking has to go on past a good line to find the
                      // bad one.
                      c.settings.nvparam = 2;
                      c.settings.vparam[1] = padded("NO-SUCH-KEYWORD");
                    }}),
    [](const auto& info) { return info.param.name; });

// What is accepted: blank parameter lines, no lines, a keyword in lower case
// with a signed value; constraint slots not coded when m = 0.
TEST(ValidArguments, Accepted) {
  Call blank_line;
  blank_line.settings.nvparam = 3;
  blank_line.settings.vparam[1] = std::string(80, ' ');
  EXPECT_EQ(blank_line.run().inform, solver::kSolved);
  Call none;
  none.settings.nvparam = 0;
  EXPECT_EQ(none.run().inform, solver::kSolved);
  Call lower;
  lower.settings.vparam[0] = padded("iterations-output-detail +0");
  EXPECT_EQ(lower.run().inform, solver::kSolved);
  Call unconstrained;
  // With m = 0 the empty lambda and equatn are long enough, and entries 3, 4 and 5 of coded, the
  // constraint slots, may be false. With m = 1, clearing entry 4 alone is an invalid argument.
  unconstrained.m = 0;
  unconstrained.lambda.clear();
  unconstrained.equatn.clear();
  unconstrained.coded[3] = unconstrained.coded[4] = unconstrained.coded[5] = false;
  EXPECT_EQ(unconstrained.run().inform, solver::kSolved);
}

// A failed evaluation, at the start or later, in any slot.
TEST(EvaluationFailed, FlagOfAnySlot) {
  // Slots 0 to 5 stand for evalf, evalg, evalh, evalc, evaljac and evalhc, in the order of the
  // branches below.
  for (int slot = 0; slot < 6; ++slot) {
    Call call;
    // Lives outside the wrappers and is captured by reference, because copying a std::function
    // copies its captures and a count held by value would split. The reference stays valid since
    // run() returns within this pass of the loop.
    int calls = 0;
    // The Hessians fail on their first call (they are called least), the
    // other slots on their second, after a successful start.
    const int failing_call = (slot == 2 || slot == 5) ? 1 : 2;
    call.change_callbacks = [slot, failing_call, &calls](solver::Callbacks& cb) {
      auto fail_later = [failing_call, &calls](int& flag) {
        // With failing_call = 2 the first call leaves flag alone and the second sets it to -1. The
        // test is >= rather than ==, so later calls fail too and a retry cannot succeed.
        if (++calls >= failing_call) flag = -1;
      };
      if (slot == 0) {
        // The original is copied out before the slot is overwritten; a wrapper that called
        // cb.evalf itself would recurse without end. The other slots follow the same pattern.
        auto f = cb.evalf;
        cb.evalf = [f, fail_later](int n, const double* x, double& v, int& flag) {
          // The original goes first, so the values are filled in and fail_later has the last word
          // on flag.
          f(n, x, v, flag);
          fail_later(flag);
        };
      } else if (slot == 1) {
        auto g = cb.evalg;
        cb.evalg = [g, fail_later](int n, const double* x, double* v, int& flag) {
          g(n, x, v, flag);
          fail_later(flag);
        };
      } else if (slot == 2) {
        auto h = cb.evalh;
        cb.evalh = [h, fail_later](int n, const double* x, int* r, int* c, double* v, int& nnz,
                                   int lim, bool& lmem, int& flag) {
          h(n, x, r, c, v, nnz, lim, lmem, flag);
          fail_later(flag);
        };
      } else if (slot == 3) {
        auto c = cb.evalc;
        cb.evalc = [c, fail_later](int n, const double* x, int ind, double& v, int& flag) {
          c(n, x, ind, v, flag);
          fail_later(flag);
        };
      } else if (slot == 4) {
        auto j = cb.evaljac;
        cb.evaljac = [j, fail_later](int n, const double* x, int ind, int* var, double* v,
                                     int& nnz, int lim, bool& lmem, int& flag) {
          j(n, x, ind, var, v, nnz, lim, lmem, flag);
          fail_later(flag);
        };
      } else {
        auto hc = cb.evalhc;
        cb.evalhc = [hc, fail_later](int n, const double* x, int ind, int* r, int* c, double* v,
                                     int& nnz, int lim, bool& lmem, int& flag) {
          hc(n, x, ind, r, c, v, nnz, lim, lmem, flag);
          fail_later(flag);
        };
      }
    };
    const solver::Outputs out = call.run();
    EXPECT_EQ(out.inform, solver::kEvaluationFailed) << "slot " << slot + 1;
    for (int j = 0; j < 3; ++j) {
      EXPECT_GE(call.x[j], call.l[j]);
      // The bound check alone would let +infinity through.
      EXPECT_TRUE(std::isfinite(call.x[j]));
    }
  }
}

// Protocol violations count as failed evaluations: an index outside 1..n, a
// count above the room, a value that is not finite at the start.
TEST(EvaluationFailed, MalformedEntriesAndNonFiniteStart) {
  Call bad_index;
  bad_index.change_callbacks = [](solver::Callbacks& cb) {
    auto j = cb.evaljac;
    cb.evaljac = [j](int n, const double* x, int ind, int* var, double* v, int& nnz, int lim,
                     bool& lmem, int& flag) {
      j(n, x, ind, var, v, nnz, lim, lmem, flag);
      // For HS35 this is 4, the first index past the valid 1 to 3.
      var[0] = n + 1;
    };
  };
  EXPECT_EQ(bad_index.run().inform, solver::kEvaluationFailed);

  Call bad_count;
  bad_count.change_callbacks = [](solver::Callbacks& cb) {
    auto h = cb.evalh;
    cb.evalh = [h](int n, const double* x, int* r, int* c, double* v, int& nnz, int lim,
                   bool& lmem, int& flag) {
      h(n, x, r, c, v, nnz, lim, lmem, flag);
      // Only the count is false: the entries stay as h wrote them, and the flag is left alone.
      nnz = lim + 1;
    };
  };
  EXPECT_EQ(bad_count.run().inform, solver::kEvaluationFailed);

  Call nan_start;
  nan_start.change_callbacks = [](solver::Callbacks& cb) {
    cb.evalc = [](int, const double*, int, double& c, int& flag) {
      c = std::nan("");
      // Reports success, so the NaN value is the only sign of failure.
      flag = 0;
    };
  };
  EXPECT_EQ(nan_start.run().inform, solver::kEvaluationFailed);
}

// The OVO subproblem needs 4 entries per constraint gradient and
// 3 per constraint Hessian: less room is reported as such.
TEST(NotEnoughRoom, ConstraintGradientAndHessian) {
  const solver_test::OvoProblem problem = solver_test::bundled_ovo(0, 3, 0.1);
  const solver::Callbacks cb = solver_test::ovo_problem_callbacks(problem);
  for (const bool gradient : {true, false}) {
    // Fresh settings in each pass, so that only one limit is short at a time: 3 where 4 entries
    // are needed, then 2 where 3 are.
    solver::Settings settings = standard_settings();
    (gradient ? settings.jcnnzmax : settings.hnnzmax) = gradient ? 3 : 2;
    // The three parameters start at xk, and a fourth variable starting at 0 makes n = 4.
    std::vector<double> x = {problem.xk[0], problem.xk[1], problem.xk[2], 0.0};
    std::vector<double> lambda(3, 0.0);
    const Flags no(std::vector<int>(3, 0));
    solver::Outputs out;
    solver::Workspace w;
    solver::algencan(cb, settings, 4, x, solver_test::ovo_lower_bounds(),
                     solver_test::ovo_upper_bounds(), 3, lambda, no.span(), no.span(),
                     solver_test::six_slots_coded(), false, out, w);
    EXPECT_EQ(out.inform, solver::kNotEnoughRoom) << (gradient ? "jcnnzmax" : "hnnzmax");
  }
}

// minimise -x over x >= 0: the objective is unbounded and the iterations run
// out, with x still finite.
TEST(IterationLimit, UnboundedObjective) {
  // With m = 0 the equality flags and the constraint functions are left unset.
  DenseProblem p;
  p.n = 1;
  p.m = 0;
  p.x0 = {1.0};
  p.l = {0.0};
  p.u = {std::numeric_limits<double>::infinity()};
  p.f = [](const double* x) { return -x[0]; };
  p.grad = [](const double*, double* g) { g[0] = -1.0; };
  p.hess = [](const double*, double* h) { h[0] = 0.0; };
  const auto run = run_solver(p, standard_settings());
  EXPECT_EQ(run.outputs.inform, solver::kIterationLimit);
  EXPECT_TRUE(std::isfinite(run.x[0]));
  // The objective falls as x grows, so ending above the start of 1 shows that the iterations moved
  // downhill before they ran out.
  EXPECT_GT(run.x[0], 1.0);
}

// minimise x subject to 1 - x <= 0 with -1 <= x <= 0: infeasible; x = 0 is
// the stationary point of the infeasibility.
TEST(InfeasibleStationary, ConstraintBeyondTheBounds) {
  // Within the bounds 1 - x runs from 2 at x = -1 down to 1 at x = 0, so the violation is never
  // below 1. The objective pulls x towards -1, so ending at 0 shows that reducing the violation
  // won.
  DenseProblem p;
  p.n = 1;
  p.m = 1;
  p.x0 = {-0.5};
  p.l = {-1.0};
  p.u = {0.0};
  p.equality = {0};
  p.f = [](const double* x) { return x[0]; };
  p.grad = [](const double*, double* g) { g[0] = 1.0; };
  p.hess = [](const double*, double* h) { h[0] = 0.0; };
  p.c = [](const double* x, int) { return 1.0 - x[0]; };
  p.cgrad = [](const double*, int, double* g) { g[0] = -1.0; };
  p.chess = [](const double*, int, double* h) { h[0] = 0.0; };
  const auto run = run_solver(p, standard_settings());
  EXPECT_EQ(run.outputs.inform, solver::kInfeasibleStationary);
  // Compared exactly: x has to sit on its upper bound, not merely near it, and then 1 - x is
  // exactly 1.
  EXPECT_EQ(run.x[0], 0.0);
  EXPECT_EQ(run.outputs.cnorm, 1.0);
}

// The set merges equal texts, so six entries mean that no two codes share one. The loop relies on
// the codes being consecutive from kSolved to kInvalidArgument.
TEST(InformText, EveryCodeHasItsOwnText) {
  std::set<std::string> texts;
  for (int code = solver::kSolved; code <= solver::kInvalidArgument; ++code)
    texts.insert(solver::inform_text(code));
  EXPECT_EQ(texts.size(), 6u);
  // A value outside the codes still gets a text.
  EXPECT_EQ(std::string(solver::inform_text(42)), "unknown inform value");
}

}  // namespace
