#include "ovo_algorithm.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "iteration_table.hpp"
#include "model.hpp"
#include "sort/dsort.hpp"
#include "textio/fatal_error.hpp"

namespace {

using namespace fitting;

constexpr int kN = 4;

// A fit's state and solver setup sized for `samples` rows.
struct FitFixture {
  explicit FitFixture(std::vector<double> ages, std::vector<double> observed)
      : t(std::move(ages)), y(std::move(observed)), samples(static_cast<int>(t.size())) {
    fit.x.assign(kN, 0.0);
    fit.xk.assign(3, 0.0);
    fit.xtrial.assign(3, 0.0);
    fit.faux.assign(samples, 0.0);
    fit.indices.assign(samples, 0.0);
    fit.idelta.assign(samples, 0);
    fit.opt_cond.assign(3, 0.0);
    fit.nu_l.assign(3, 0.0);
    fit.nu_u.assign(3, 0.0);
    fix_solver_settings(setup, kN);
  }

  FitResult run(std::array<double, 3> start, int noutliers, std::string& output) {
    for (int j = 0; j < 3; ++j) fit.xk[j] = start[j];
    outliers.assign(noutliers, -1);
    testing::internal::CaptureStdout();
    try {
      const FitResult r = ovo_algorithm(samples - noutliers, noutliers, t, y, samples, kN,
                                        {0.0005, 0.1, 5.0}, outliers, fit, setup);
      output = testing::internal::GetCapturedStdout();
      return r;
    } catch (...) {
      output = testing::internal::GetCapturedStdout();
      throw;
    }
  }

  // The errors at the fit's final point, sorted from sample order with
  // their sample numbers, as the method sorts them.
  void sorted_errors_at_xk(std::vector<double>& errors, std::vector<double>& ids) const {
    errors.resize(samples);
    ids.resize(samples);
    for (int i = 1; i <= samples; ++i) {
      errors[i - 1] = fi(fit.xk.data(), i, kN, t.data(), y.data(), samples);
      ids[i - 1] = i;
    }
    dsort(errors.data(), ids.data(), samples, 2);
  }

  std::vector<double> t, y;
  int samples;
  FitState fit;
  SolverSetup setup;
  std::vector<int> outliers;
};

const std::vector<double> kAges = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                   17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 40, 45, 55, 65};
const std::vector<double> kMeasles = {0.207, 0.301, 0.409, 0.589, 0.757, 0.669, 0.797, 0.818,
                                      0.866, 0.859, 0.908, 0.923, 0.889, 0.936, 0.889, 0.898,
                                      0.959, 0.957, 0.937, 0.918, 0.939, 0.967, 0.973, 0.943,
                                      0.967, 0.946, 0.961, 0.968, 0.968};

TEST(IterationTable, Formats) {
  const std::string rule = " " + std::string(77, '-');
  EXPECT_EQ(iteration_table_rule(), rule);
  EXPECT_EQ(iteration_table_header(),
            "   Iterations  Inter. Iter.  Objective func.  Optimality cond.  Idelta  Sum LM");
  EXPECT_EQ(iteration_table_header().size(), 78u);
  EXPECT_EQ(iteration_table_start_row(2.356607882e-05, 3),
            "       0             -        2.356608E-05            -            3      -");
  EXPECT_EQ(iteration_table_row(12, 3, 1.5e-3, 9.87654e-5, 4, 1.0),
            "      12             3        1.500000E-03      9.876540E-05       4     1.0");
  // An index set of 100 or more and a multiplier sum that needs four columns.
  EXPECT_EQ(iteration_table_row(1, 100, 0.0, 0.0, 100, 9.96),
            "       1           100        0.000000E+00      0.000000E+00      **     ***");
}

TEST(OvoAlgorithm, FitEndsStationaryWithOutliersOfLargestError) {
  FitFixture f(kAges, kMeasles);
  std::string out;
  const FitResult r = f.run({0.197, 0.287, 0.021}, 3, out);
  EXPECT_GE(r.iterations, 1);
  EXPECT_GE(r.n_eval, 2);
  EXPECT_EQ(f.fit.xk, f.fit.xtrial);
  // The order value and the outliers agree with the errors at the final point.
  std::vector<double> errors, ids;
  f.sorted_errors_at_xk(errors, ids);
  EXPECT_EQ(r.fovo, errors[f.samples - 3 - 1]);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(f.outliers[k], static_cast<int>(ids[f.samples - 3 + k]));
  EXPECT_NE(out.find("Iterations  Inter. Iter."), std::string::npos);
}

TEST(OvoAlgorithm, TiedErrorsFollowTheSortOrder) {
  // Repeated rows give bit-identical errors; which of them count as
  // outliers is decided by the sort's order of ties.
  std::vector<double> t = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 20, 20};
  std::vector<double> y = {0.2, 0.3, 0.4, 0.59, 0.75, 0.67, 0.8, 0.82, 0.87, 0.86, 0.0, 0.0, 0.0};
  FitFixture f(t, y);
  std::string out;
  f.run({0.197, 0.287, 0.021}, 3, out);
  std::vector<double> errors, ids;
  f.sorted_errors_at_xk(errors, ids);
  // The three repeated rows tie for the largest error and are the
  // outliers, in the order that the sort leaves the tie.
  EXPECT_EQ(errors[f.samples - 3], errors[f.samples - 1]);
  for (int k = 0; k < 3; ++k) {
    EXPECT_GE(f.outliers[k], 11);
    EXPECT_EQ(f.outliers[k], static_cast<int>(ids[f.samples - 3 + k]));
  }
}

TEST(OvoAlgorithm, NaNErrorsRejectAllHundredTrialsAndEmptyIndexSetEndsTheFit) {
  // b = 0 makes every error NaN: no sample enters the index set (m = 0), no
  // trial passes the decrease test, and an empty set has optimality 0.
  FitFixture f(kAges, kMeasles);
  std::string out;
  const FitResult r = f.run({0.197, 0.0, 0.021}, 2, out);
  EXPECT_EQ(r.iterations, 1);
  EXPECT_EQ(r.n_eval, 101);
  EXPECT_TRUE(std::isnan(r.fovo));
  EXPECT_NE(out.find("       1           100                 NaN      0.000000E+00       0     0.0"),
            std::string::npos)
      << out;
}

TEST(OvoAlgorithm, OrderIndexOutsideTheSamplesIsFatal) {
  FitFixture f({1, 2, 3}, {0.2, 0.3, 0.4});
  std::string out;
  EXPECT_THROW(f.run({0.197, 0.287, 0.021}, 3, out), textio::FatalError);
  EXPECT_EQ(out.find("Iterations"), std::string::npos);  // before any line of the table
}

}  // namespace
