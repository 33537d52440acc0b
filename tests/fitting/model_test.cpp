/*
 * Checks model, the error fi and its gradient grad_fi, first against tabulated values and then at
 * extreme parameters. The three parameters are passed as x and the samples as the arrays t and y,
 * with a sample number that picks the entry. The extreme cases fix where results must be NaN,
 * exactly 0 or exactly 1.
 */
#include "model.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fitting::fi;
using fitting::grad_fi;
using fitting::model;

constexpr int kN = 4;

// The error is half the squared difference between model and observation: in the first row
// (0.08082649 - 0.207)^2 / 2 = 0.00795988.
struct ModelCase {
  double a, b, c, age, observed;
  double model, error;
  double ga, gb, gc;
};

// Ten significant digits at the three starting points, ages 1 and 65.
const ModelCase kCases[] = {
    {0.197, 0.287, 0.021, 1, 0.207, 0.08082649067, 0.007959877228, -0.04800061352,
     0.005142484028, -0.01515831283},
    {0.197, 0.287, 0.021, 65, 0.968, 0.9748652864, 2.356607882e-05, 0.002094926259,
     -0.002831964074, 0.01061496158},
    {0.156, 0.25, 0.0, 1, 0.115, 0.06400164204, 0.001300416258, -0.02023862924, 0.002060252371,
     -0.005499150015},
    {0.156, 0.25, 0.0, 65, 0.839, 0.9175856928, 0.003087855559, 0.1036252102, -0.1293227658,
     0.3950717134},
    {0.0628, 0.178, 0.02, 1, 0.126, 0.0291566274, 0.004689319408, -0.0417866945,
     0.0008874820699, -0.007892600382},
    {0.0628, 0.178, 0.02, 65, 0.917, 0.9579745191, 0.0008394556075, 0.05434192102,
     -0.0372335539, 0.1022543824},
};

// The tolerance is relative, to suit constants of ten digits. An expected value of 0 would leave
// no tolerance at all.
void expect_ten_digits(double expected, double actual) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-9) << "expected " << expected;
}

TEST(Model, TableAtTheStartingPoints) {
  for (const ModelCase& c : kCases) {
    const double x[3] = {c.a, c.b, c.c};
    const double t[1] = {c.age};
    const double y[1] = {c.observed};
    SCOPED_TRACE(testing::Message() << "a=" << c.a << " age=" << c.age);
    expect_ten_digits(c.model, model(x, 1, kN, t, 1));
    expect_ten_digits(c.error, fi(x, 1, kN, t, y, 1));
    const auto g = grad_fi(x, 1, kN, t, y, 1);
    expect_ten_digits(c.ga, g[0]);
    expect_ten_digits(c.gb, g[1]);
    expect_ten_digits(c.gc, g[2]);
  }
}

// Sample 2 must pick age 1 and observation 0.207, which gives the error of the first table row;
// counting from 0 would read past both arrays.
TEST(Model, SampleNumbersCountFromOne) {
  const double x[3] = {0.197, 0.287, 0.021};
  const double t[2] = {65, 1};
  const double y[2] = {0.968, 0.207};
  expect_ten_digits(0.007959877228, fi(x, 2, kN, t, y, 2));
}

// Age 0 is included on purpose: with a nonzero b it gives exactly 0, but a zero b must still give
// NaN.
TEST(Model, ZeroBGivesNaNEverywhere) {
  for (const double age : {0.0, 1.0, 65.0}) {
    for (const double a : {0.0, 0.197}) {
      const double x[3] = {a, 0.0, 0.021};
      const double t[1] = {age};
      const double y[1] = {0.5};
      EXPECT_TRUE(std::isnan(model(x, 1, kN, t, 1)));
      EXPECT_TRUE(std::isnan(fi(x, 1, kN, t, y, 1)));
      for (const double g : grad_fi(x, 1, kN, t, y, 1)) EXPECT_TRUE(std::isnan(g));
    }
  }
}

TEST(Model, AgeZeroIsExactlyZero) {
  const double x[3] = {0.197, 0.287, 0.021};
  const double t[1] = {0.0};
  const double y[1] = {0.207};
  EXPECT_EQ(model(x, 1, kN, t, 1), 0.0);
  // Compared without tolerance, so the expected value is spelled out as a square times 0.5 to
  // round the same way.
  EXPECT_EQ(fi(x, 1, kN, t, y, 1), (0.207 * 0.207) * 0.5);
  const auto g = grad_fi(x, 1, kN, t, y, 1);
  EXPECT_EQ(g[0], 0.0);
  EXPECT_EQ(g[2], 0.0);
  // The b component is a rounding residue of ((P4 - P3) + P3) - P4, not forced to 0.
  EXPECT_LT(std::fabs(g[1]), 1e-15);
}

TEST(Model, LargeB) {
  const double x[3] = {0.197, 1e20, 0.021};
  const double t[1] = {65.0};
  // The expected value equals 1 - exp(-0.021 * 65), so at this b the first parameter no longer
  // shows in the result.
  EXPECT_NEAR(model(x, 1, kN, t, 1), 0.7446193240, 1e-10);
}

TEST(Model, LargeAUnderflowsToOne) {
  const double x[3] = {1e20, 0.287, 0.021};
  const double t[1] = {1.0};
  const double y[1] = {0.207};
  EXPECT_EQ(model(x, 1, kN, t, 1), 1.0);
  EXPECT_EQ(fi(x, 1, kN, t, y, 1), ((1.0 - 0.207) * (1.0 - 0.207)) * 0.5);
  // An infinity times zero inside the gradient would give NaN, which fails this comparison.
  for (const double g : grad_fi(x, 1, kN, t, y, 1)) EXPECT_EQ(g, 0.0);
}

}  // namespace
