/*
 * Checks dsort, which sorts an array in place and can carry a companion array along. The table of
 * cases fixes the exact result for each kflag, for ties, for NaN and for signed zeros. Because the
 * companion starts as 1..n, it shows afterwards where each value came from. Separate tests cover a
 * single negated value, rejected arguments and a large input, where only order and pairing are
 * checked.
 */
#include "sort/dsort.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using fitting::dsort;

std::vector<double> one_to(int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = i + 1;
  return v;
}

struct SortCase {
  const char* name;
  std::vector<double> x;
  int kflag;
  std::vector<double> expected_x;
  std::vector<double> expected_y;  // companion, which starts as 1..n
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class DsortCases : public testing::TestWithParam<SortCase> {};

TEST_P(DsortCases, ValuesAndCompanion) {
  const SortCase& c = GetParam();
  std::vector<double> x = c.x;
  std::vector<double> y = one_to(static_cast<int>(x.size()));
  // Captured so that any message printed for valid arguments fails the case.
  testing::internal::CaptureStdout();
  dsort(x.data(), y.data(), static_cast<int>(x.size()), c.kflag);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(x.size(), c.expected_x.size());
  for (std::size_t k = 0; k < x.size(); ++k) {
    // NaN is unequal even to itself, so EXPECT_EQ could never pass here.
    if (std::isnan(c.expected_x[k])) {
      EXPECT_TRUE(std::isnan(x[k])) << k;
    } else {
      EXPECT_EQ(x[k], c.expected_x[k]) << k;
      // 0.0 and -0.0 compare equal, so only the sign bit tells them apart.
      EXPECT_EQ(std::signbit(x[k]), std::signbit(c.expected_x[k])) << k;
    }
  }
  EXPECT_EQ(y, c.expected_y);
}

std::vector<double> all_equal(int n) { return std::vector<double>(n, 0.5); }

// The sign of kflag sets the direction and its size says whether the companion moves: {1, 3, 2}
// becomes {3, 2, 1} for both -2 and -1, but the companion ends as {2, 3, 1} for -2 and stays {1,
// 2, 3} for -1. Ties do not keep their input order: four equal values end as 1, 3, 2, 4. Another
// sorting method could order the values correctly and still fail these cases.
INSTANTIATE_TEST_SUITE_P(
    Orders, DsortCases,
    testing::Values(
        SortCase{"single", {7.0}, 2, {7.0}, {1}},
        SortCase{"two", {2, 1}, 2, {1, 2}, {2, 1}},
        SortCase{"two_equal", {1, 1}, 2, {1, 1}, {1, 2}},
        SortCase{"increasing", {1, 2, 3, 4, 5}, 2, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        SortCase{"decreasing", {5, 4, 3, 2, 1}, 2, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
        SortCase{"mode_minus2", {1, 3, 2}, -2, {3, 2, 1}, {2, 3, 1}},
        SortCase{"mode_minus1", {1, 3, 2}, -1, {3, 2, 1}, {1, 2, 3}},
        SortCase{"mode_1", {3, 1, 2}, 1, {1, 2, 3}, {1, 2, 3}},
        SortCase{"equal_4", all_equal(4), 2, all_equal(4), {1, 3, 2, 4}},
        SortCase{"equal_5", all_equal(5), 2, all_equal(5), {1, 4, 3, 2, 5}},
        SortCase{"equal_29", all_equal(29), 2, all_equal(29),
                 {1,  21, 20, 19, 18, 17, 22, 23, 28, 27, 26, 25, 24, 16, 15,
                  14, 6,  5,  4,  3,  2,  7,  8,  13, 12, 11, 10, 9,  29}},
        SortCase{"worked_example", {0.3, 0.1, 0.3, 0.2, 0.3}, 2, {0.1, 0.2, 0.3, 0.3, 0.3},
                 {2, 4, 3, 1, 5}},
        SortCase{"worked_example_decreasing", {0.3, 0.1, 0.3, 0.2, 0.3}, -2,
                 {0.3, 0.3, 0.3, 0.2, 0.1}, {1, 3, 5, 4, 2}},
        SortCase{"nan_first", {kNaN, 1, 0}, 2, {kNaN, 1, 0}, {1, 2, 3}},
        SortCase{"nan_middle", {1, kNaN, 0}, 2, {0, kNaN, 1}, {3, 2, 1}},
        SortCase{"signed_zeros", {0.0, -0.0, 0.0}, -2, {0.0, -0.0, 0.0}, {1, 2, 3}}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Starting from -0.0, a single negation would leave +0.0, which the sign bit check catches and the
// comparison with 0.0 would not.
TEST(Dsort, SingleValueNegatedTwiceComesBackBitForBit) {
  for (const int kflag : {-1, -2}) {
    double x = -0.0;
    double y = 1.0;
    dsort(&x, &y, 1, kflag);
    EXPECT_TRUE(std::signbit(x));
    EXPECT_EQ(x, 0.0);
  }
}

struct MessageCase {
  int n;
  int kflag;
  const char* message;
};

// The case {-3, 7} is wrong in both arguments and expects the message about the count, so n must
// be checked before kflag.
TEST(Dsort, BadArgumentsPrintTheirMessageAndTouchNothing) {
  const MessageCase cases[] = {
      {0, 2, " The number of values to be sorted is not positive.\n"},
      {-3, 7, " The number of values to be sorted is not positive.\n"},
      {3, 0, " The sort control parameter, K, is not 2, 1, -1, or -2.\n"},
      {3, 3, " The sort control parameter, K, is not 2, 1, -1, or -2.\n"},
      {3, -3, " The sort control parameter, K, is not 2, 1, -1, or -2.\n"},
  };
  for (const MessageCase& c : cases) {
    std::vector<double> x = {3, 1, 2};
    std::vector<double> y = {9, 8, 7};
    testing::internal::CaptureStdout();
    dsort(x.data(), y.data(), c.n, c.kflag);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_EQ(x, (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(y, (std::vector<double>{9, 8, 7}));
  }
}

TEST(Dsort, SortsLargeArbitraryInput) {
  std::vector<double> x(1000);
  unsigned state = 12345;
  for (double& v : x) {
    state = state * 1103515245u + 12345u;
    // At most 97 distinct values among 1000 entries guarantee many ties, and the fixed seed gives
    // the same data on every run.
    v = static_cast<double>((state >> 8) % 97);
  }
  const std::vector<double> original = x;
  std::vector<double> y = one_to(1000);
  dsort(x.data(), y.data(), 1000, 2);
  for (std::size_t k = 1; k < x.size(); ++k) EXPECT_LE(x[k - 1], x[k]);
  for (std::size_t k = 0; k < x.size(); ++k) {
    // y[k] is the one-based starting position of x[k], hence the minus 1. This holds for any order
    // of ties.
    EXPECT_EQ(original[static_cast<std::size_t>(y[k]) - 1], x[k]);  // companion kept its value
  }
}

}  // namespace
