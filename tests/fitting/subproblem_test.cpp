/*
 * Checks scaled_norm and the callbacks that ovo_callbacks builds from a FitState by calling them
 * directly, without the solver. The variables are three parameters and a fourth one that is the
 * objective. With d = x - xk, constraint ind is its row of grad times d, plus sigma / 2 times the
 * square of d, minus the fourth variable. The callbacks read the state when they are called, so it
 * has to stay alive and later changes of sigma take effect. Indices passed in and out count from
 * 1.
 */
#include "ovo_subproblem.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fitting::FitState;
using fitting::ovo_callbacks;
using fitting::scaled_norm;

constexpr int kN = 4;

// grad holds three entries per constraint, row after row, so six values describe two constraints.
// The other fields keep their defaults.
FitState state_with(std::vector<double> xk, std::vector<double> grad, double sigma) {
  FitState s;
  s.xk = std::move(xk);
  s.grad = std::move(grad);
  s.sigma = sigma;
  return s;
}

TEST(ScaledNorm, SkipsZerosButNotNaN) {
  EXPECT_EQ(scaled_norm(std::vector<double>{3, 4, 0}), 5.0);
  EXPECT_EQ(scaled_norm(std::vector<double>{0, 0, 0}), 0.0);
  EXPECT_EQ(scaled_norm(std::vector<double>{-2, 0, 0}), 2.0);
  // Only components equal to zero may be skipped. NaN is not equal to zero, so it has to reach the
  // result.
  EXPECT_TRUE(std::isnan(scaled_norm(std::vector<double>{1, std::nan(""), 0})));
  // Running scaling keeps huge and tiny components without overflow.
  EXPECT_DOUBLE_EQ(scaled_norm(std::vector<double>{3e200, 4e200, 0}), 5e200);
}

TEST(OvoCallbacks, ConstraintAtTheStartIsZeroWithGradientRow) {
  // x equals xk and the fourth variable is 0, so each term of the constraint vanishes and the
  // value is exactly 0. The derivative is then just the row of grad.
  const FitState s = state_with({0.197, 0.287, 0.021}, {0.5, -0.25, 2.0, 1.0, 2.0, 3.0}, 0.1);
  const auto cb = ovo_callbacks(s);
  const double x[kN] = {0.197, 0.287, 0.021, 0.0};
  for (int ind = 1; ind <= 2; ++ind) {
    // The outputs start with wrong values, so a callback that leaves one of them unwritten is
    // noticed.
    double c = 1.0;
    int flag = -7;
    cb.evalc(kN, x, ind, c, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(c, 0.0);
    int jcvar[kN];
    double jcval[kN];
    int jcnnz = 0;
    bool lmem = true;
    cb.evaljac(kN, x, ind, jcvar, jcval, jcnnz, 4, lmem, flag);
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(lmem);
    ASSERT_EQ(jcnnz, 4);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(jcvar[j], j + 1);
      EXPECT_EQ(jcval[j], s.grad[(ind - 1) * 3 + j]);
    }
    EXPECT_EQ(jcvar[3], 4);
    EXPECT_EQ(jcval[3], -1.0);
  }
}

// The linear part is 1 * 3 + 2 * 4 + 3 * 0 = 11, the quadratic part 0.1 / 2 * 25 = 1.25, and
// subtracting -0.5 adds 0.5, which gives 12.75. The derivatives are 1.3, 2.4 and 3, then -1 for
// the fourth variable.
TEST(OvoCallbacks, WorkedExample) {
  const FitState s = state_with({0, 0, 0}, {1, 2, 3}, 0.1);
  const auto cb = ovo_callbacks(s);
  const double x[kN] = {3, 4, 0, -0.5};
  double c = 0;
  int flag = -1;
  cb.evalc(kN, x, 1, c, flag);
  EXPECT_EQ(c, 12.75);
  int jcvar[kN];
  double jcval[kN];
  int jcnnz = 0;
  bool lmem = false;
  cb.evaljac(kN, x, 1, jcvar, jcval, jcnnz, 10000, lmem, flag);
  EXPECT_EQ(jcval[0], 1 + 0.1 * 3);
  EXPECT_EQ(jcval[1], 2 + 0.1 * 4);
  EXPECT_EQ(jcval[2], 3.0);
  EXPECT_EQ(jcval[3], -1.0);
}

// The callback does not judge its own result: the flag says that it ran, and the NaN itself tells
// the caller that the value is unusable.
TEST(OvoCallbacks, NaNDifferenceGivesNaNWithFlagZero) {
  const FitState s = state_with({0, 0, 0}, {1, 2, 3}, 0.1);
  const auto cb = ovo_callbacks(s);
  const double x[kN] = {std::nan(""), 0, 0, 0};
  double c = 0;
  int flag = -1;
  cb.evalc(kN, x, 1, c, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(std::isnan(c));
}

TEST(OvoCallbacks, SigmaChangeShiftsTheValueByHalfItTimesTheSquare) {
  FitState s = state_with({0, 0, 0}, {1, 2, 3}, 0.1);
  const auto cb = ovo_callbacks(s);
  const double x[kN] = {3, 4, 0, -0.5};
  double before = 0, after = 0;
  int flag = 0;
  cb.evalc(kN, x, 1, before, flag);
  // The callbacks were built before this change and still have to see it. The value rises by 0.5 *
  // 0.4 * 25 = 5, from 12.75 to 17.75, and the Hessian entries follow sigma.
  s.sigma = 0.5;
  cb.evalc(kN, x, 1, after, flag);
  EXPECT_EQ(after - before, 0.5 * (0.5 - 0.1) * 25.0);
  int row[3], col[3];
  double val[3];
  int nnz = 0;
  bool lmem = true;
  cb.evalhc(kN, x, 1, row, col, val, nnz, 3, lmem, flag);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(val[k], 0.5);
}

// A gradient needs 4 entries and a Hessian 3. With less room the callback sets lmem, still reports
// the count it needs and leaves the arrays alone.
TEST(OvoCallbacks, RoomTooSmall) {
  const FitState s = state_with({0, 0, 0}, {1, 2, 3}, 0.1);
  const auto cb = ovo_callbacks(s);
  const double x[kN] = {1, 1, 1, 0};
  constexpr int kUntouched = -99;
  struct RoomCase {
    bool jacobian;
    int lim;
    bool lmem;
    int count;
  };
  const RoomCase cases[] = {{true, 3, true, 4}, {true, 4, false, 4}, {false, 2, true, 3},
                            {false, 3, false, 3}};
  for (const RoomCase& rc : cases) {
    int idx[kN] = {kUntouched, kUntouched, kUntouched, kUntouched};
    int idx2[kN] = {kUntouched, kUntouched, kUntouched, kUntouched};
    double val[kN] = {kUntouched, kUntouched, kUntouched, kUntouched};
    int count = 0;
    // Starting from the opposite of the expected value shows that the callback sets lmem in both
    // cases.
    bool lmem = !rc.lmem;
    int flag = -1;
    if (rc.jacobian) {
      cb.evaljac(kN, x, 1, idx, val, count, rc.lim, lmem, flag);
    } else {
      cb.evalhc(kN, x, 1, idx, idx2, val, count, rc.lim, lmem, flag);
    }
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(lmem, rc.lmem);
    EXPECT_EQ(count, rc.count);
    if (rc.lmem) {
      for (int k = 0; k < kN; ++k) {
        EXPECT_EQ(idx[k], kUntouched);
        EXPECT_EQ(val[k], kUntouched);
      }
    } else {
      for (int k = 0; k < rc.count; ++k) EXPECT_EQ(idx[k], k + 1);
    }
  }
}

TEST(OvoCallbacks, ObjectiveAndStubs) {
  // grad can stay empty because neither the objective nor the stubs read it.
  const FitState s = state_with({0, 0, 0}, {}, 0.1);
  const auto cb = ovo_callbacks(s);
  const double x[kN] = {1, 2, 3, -4};
  double f = 0;
  int flag = -1;
  cb.evalf(kN, x, f, flag);
  EXPECT_EQ(f, -4.0);
  EXPECT_EQ(flag, 0);
  double g[kN];
  cb.evalg(kN, x, g, flag);
  EXPECT_EQ(g[0], 0.0);
  EXPECT_EQ(g[2], 0.0);
  EXPECT_EQ(g[3], 1.0);
  for (const int lim : {0, 5}) {
    int hnnz = -1;
    bool lmem = true;
    // The objective is linear, so its Hessian has no entries. Null arrays and a room of 0 are
    // therefore enough.
    cb.evalh(kN, x, nullptr, nullptr, nullptr, hnnz, lim, lmem, flag);
    EXPECT_EQ(hnnz, 0);
    EXPECT_FALSE(lmem);
    EXPECT_EQ(flag, 0);
  }
  double c[1];
  int flag_dummy = 0;
  // The flag is reset before each of the combined callbacks, so each -1 comes from the call just
  // made. These forms are not provided and answer with failure.
  flag = 0;
  cb.evalfc(kN, x, f, 1, c, flag);
  EXPECT_EQ(flag, -1);
  flag = 0;
  bool b = false;
  cb.evalgjac(kN, x, g, 1, nullptr, nullptr, nullptr, flag_dummy, 0, b, flag);
  EXPECT_EQ(flag, -1);
  flag = 0;
  cb.evalgjacp(kN, x, g, 1, nullptr, nullptr, false, b, flag);
  EXPECT_EQ(flag, -1);
  flag = 0;
  cb.evalhl(kN, x, 1, nullptr, 1.0, nullptr, nullptr, nullptr, nullptr, flag_dummy, 0, b, flag);
  EXPECT_EQ(flag, -1);
  flag = 0;
  cb.evalhlp(kN, x, 1, nullptr, 1.0, nullptr, nullptr, nullptr, b, flag);
  EXPECT_EQ(flag, -1);
}

}  // namespace
