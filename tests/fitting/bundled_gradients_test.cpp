// The solver's tests pose the program's subproblems from a fixture of the
// bundled survey's gradient rows; it must hold what the program computes,
// bit for bit.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "bundled_gradients.hpp"
#include "ovo_cases.hpp"

namespace {

solver_test::BundledGradients computed_by_the_program() {
  solver_test::BundledGradients g;
  for (int d = 0; d < 3; ++d) {
    g.xk[d] = solver_test::starting_point(d);
    g.rows[d] =
        solver_test::ovo_state(d, solver_test::first_samples(solver_test::kBundledSamples), 0.1)
            .grad;
  }
  return g;
}

bool same(const solver_test::BundledGradients& a, const solver_test::BundledGradients& b) {
  return a.xk == b.xk && a.rows == b.rows;
}

// On a mismatch the message holds the file as it should read.
TEST(BundledGradients, FixtureEqualsTheProgramsGradients) {
  const solver_test::BundledGradients program = computed_by_the_program();
  const std::string should_read =
      "the fixture should read:\n" + solver_test::bundled_gradients_text(program);
  try {
    EXPECT_TRUE(same(solver_test::bundled_gradients(), program)) << should_read;
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "\n" << should_read;
  }
}

}  // namespace
