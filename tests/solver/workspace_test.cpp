// The workspace: after the first call of a size, calls allocate nothing,
// also for smaller problems; reuse does not change results.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bundled_gradients.hpp"
#include "dense_problem.hpp"

namespace {
// Allocations are counted only while g_counting is true, so what the test framework and the set-up
// allocate stays out of the figure.
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
}  // namespace

// Counting replacements of the global allocation functions.
void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Memory comes from malloc above, so each form of delete has to hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using solver_test::Flags;

// Holds all that a solver call needs, built ahead so that solve() has nothing to allocate itself.
// The callbacks refer to the problem member, so problem must be declared before them, and a copied
// OvoCall would still evaluate the original's problem.
struct OvoCall {
  solver_test::OvoProblem problem;
  solver::Callbacks callbacks;
  std::vector<double> x, lambda;
  Flags no;
  solver::Settings settings = solver_test::standard_settings();
  solver::Outputs out;

  OvoCall(int m, double sigma)
      : problem(solver_test::bundled_ovo(2, m, sigma)),
        callbacks(solver_test::ovo_problem_callbacks(problem)),
        x(4),
        lambda(static_cast<std::size_t>(m)),
        no(std::vector<int>(static_cast<std::size_t>(m), 0)) {}

  // Resets the start in place (no allocation) and solves.
  void solve(solver::Workspace& w) {
    // Starting again from (xk, 0) and zero multipliers makes repeated solves comparable; otherwise
    // each would continue from the previous result.
    for (int j = 0; j < 3; ++j) x[j] = problem.xk[j];
    x[3] = 0.0;
    std::fill(lambda.begin(), lambda.end(), 0.0);
    solver::algencan(callbacks, settings, 4, x, solver_test::ovo_lower_bounds(),
                     solver_test::ovo_upper_bounds(), problem.m(), lambda, no.span(), no.span(),
                     solver_test::six_slots_coded(), false, out, w);
  }
};

// The std::function is built by the caller before counting starts, so an allocation for it is not
// counted.
long allocations_during(const std::function<void()>& f) {
  g_allocations = 0;
  g_counting = true;
  f();
  g_counting = false;
  return g_allocations;
}

TEST(Workspace, NoAllocationAfterTheFirstCallOfASize) {
  solver::Workspace w;
  OvoCall big(8, 0.1);
  OvoCall small(3, 1e4);
  // This uncounted call lets the workspace grow to 8 rows. The last big solve shows that the small
  // one in between did not cost it that storage.
  big.solve(w);
  EXPECT_EQ(allocations_during([&] { big.solve(w); }), 0);
  EXPECT_EQ(allocations_during([&] { small.solve(w); }), 0);
  EXPECT_EQ(allocations_during([&] { big.solve(w); }), 0);
  EXPECT_EQ(big.out.inform, solver::kSolved);
}

TEST(Workspace, ReuseGivesTheSameResultsAsAFreshOne) {
  OvoCall a(8, 0.1);
  OvoCall b(3, 1e4);
  solver::Workspace shared;
  a.solve(shared);
  b.solve(shared);
  a.solve(shared);
  // A copy is needed because the next solve overwrites a.x. The comparison is exact, with no
  // tolerance.
  const std::vector<double> reused = a.x;
  solver::Workspace fresh;
  a.solve(fresh);
  EXPECT_EQ(reused, a.x);
}

}  // namespace
