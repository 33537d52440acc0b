// The kernels that make degenerate problems harmless: nonnegative least
// squares with repeated columns, the convex QP with repeated and redundant
// rows, the equality QP's exact zero step at a vertex that solves it.
#include <gtest/gtest.h>

#include <vector>

#include "linalg/convex_qp.hpp"
#include "linalg/dense.hpp"
#include "linalg/equality_qp.hpp"
#include "linalg/nnls.hpp"

namespace {

using solver::detail::ConvexQp;
using solver::detail::EqualityQp;
using solver::detail::Nnls;

TEST(Nnls, RepeatedColumnsShareNoWeight) {
  // Columns (1,0), (1,0), (0,1), (-1,-1); target (2,3): u = (2 on one of the
  // repeats, 3, 0), residual 0.
  const std::vector<double> e = {1, 0, 1, 0, 0, 1, -1, -1};
  const std::vector<double> f = {2, 3};
  Nnls nnls;
  nnls.reserve(2, 4);
  std::vector<double> u(4);
  ASSERT_TRUE(nnls.solve(e.data(), 2, 4, f.data(), u.data()));
  EXPECT_EQ(u[3], 0.0);
  EXPECT_NEAR(u[0] + u[1], 2.0, 1e-15);
  EXPECT_TRUE(u[0] == 0.0 || u[1] == 0.0);
  EXPECT_NEAR(u[2], 3.0, 1e-15);
  EXPECT_NEAR(nnls.residual()[0], 0.0, 1e-15);
  EXPECT_NEAR(nnls.residual()[1], 0.0, 1e-15);
}

TEST(Nnls, TargetOutsideTheConeLeavesTheLeastResidual) {
  // Only (1,0) and (0,1) with target (-1, 2): u = (0, 2), residual (-1, 0).
  const std::vector<double> e = {1, 0, 0, 1};
  const std::vector<double> f = {-1, 2};
  Nnls nnls;
  nnls.reserve(2, 2);
  std::vector<double> u(2);
  ASSERT_TRUE(nnls.solve(e.data(), 2, 2, f.data(), u.data()));
  EXPECT_EQ(u[0], 0.0);
  EXPECT_DOUBLE_EQ(u[1], 2.0);
  EXPECT_DOUBLE_EQ(nnls.residual()[0], -1.0);
}

TEST(ConvexQp, RepeatedRowsAtADegenerateSolution) {
  // minimise 0.5 |p|^2 - p1 - p2 subject to p1 <= 0.5 (three times),
  // p1 + p2 <= 1, p2 <= 0.5: solution (0.5, 0.5), four rows active.
  const std::vector<double> l = {1, 0, 0, 1};  // Cholesky factor of I
  const std::vector<double> q = {-1, -1};
  const std::vector<double> a = {1, 0, 1, 0, 1, 0, 1, 1, 0, 1};
  const std::vector<double> b = {0.5, 0.5, 0.5, 1, 0.5};
  ConvexQp qp;
  qp.reserve(2, 5);
  std::vector<double> p(2), mult(5);
  ASSERT_TRUE(qp.solve(l.data(), q.data(), a.data(), b.data(), 2, 5, p.data(), mult.data()));
  EXPECT_NEAR(p[0], 0.5, 1e-14);
  EXPECT_NEAR(p[1], 0.5, 1e-14);
  // Multipliers solve H p + q + A^T mult = 0.
  EXPECT_NEAR(p[0] - 1 + mult[0] + mult[1] + mult[2] + mult[3], 0.0, 1e-14);
  EXPECT_NEAR(p[1] - 1 + mult[3] + mult[4], 0.0, 1e-14);
  for (const double v : mult) EXPECT_GE(v, 0.0);
}

TEST(ConvexQp, InconsistentRowsAreReported) {
  const std::vector<double> l = {1};
  const std::vector<double> q = {0};
  const std::vector<double> a = {1, -1};
  const std::vector<double> b = {-1, -1};  // p <= -1 and p >= 1
  ConvexQp qp;
  qp.reserve(1, 2);
  std::vector<double> p(1), mult(2);
  EXPECT_FALSE(qp.solve(l.data(), q.data(), a.data(), b.data(), 1, 2, p.data(), mult.data()));
}

TEST(EqualityQp, DependentRowsAndAVertexThatSolvesIt) {
  // Four rows through p = 0 in the plane, two of them repeats: the step is
  // exactly 0 and only independent rows carry multipliers.
  const std::vector<double> h = {2, 0, 0, 3};
  const std::vector<double> q = {0.3, -0.7};
  const std::vector<double> rows = {1, 1, 1, 1, 1, -2, 2, -4};
  const std::vector<double> b = {0, 0, 0, 0};
  EqualityQp eq;
  eq.reserve(2, 4);
  std::vector<double> p(2), mult(4);
  ASSERT_TRUE(eq.solve(h.data(), q.data(), rows.data(), b.data(), 2, 4, p.data(), mult.data()));
  EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(p[1], 0.0);
  int imposed = 0;
  for (int r = 0; r < 4; ++r) imposed += eq.imposed(r);
  EXPECT_EQ(imposed, 2);
  // q + A^T mult = 0 with the imposed rows.
  EXPECT_NEAR(q[0] + mult[0] + mult[1] + mult[2] + 2 * mult[3], 0.0, 1e-15);
  EXPECT_NEAR(q[1] + mult[0] + mult[1] - 2 * mult[2] - 4 * mult[3], 0.0, 1e-15);
}

}  // namespace
