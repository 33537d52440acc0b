#pragma once
// Everything the fitting program holds for the whole run, owned by main.
#include <array>
#include <vector>

#include "fit_state.hpp"
#include "solver_setup.hpp"
#include "textio/output_file.hpp"

namespace fitting {

inline constexpr int kSurveyColumns = 5;  // age, measles, mumps, rubella, unused

struct MainRecord {
  int samples = 0;            // survey rows
  int n = 4;                  // solver variables: a, b, c and the auxiliary z
  int inf = 1;                // smallest number of outliers tried
  int sup = 10;               // largest number of outliers tried
  std::vector<double> data;   // survey rows as read, kSurveyColumns per row
  std::vector<double> t;      // ages
  std::vector<double> y;      // observed proportions of the disease being fitted
  FitState fit;               // the OVO fit state
  SolverSetup solver;         // settings, bounds and workspace of every subproblem
  std::vector<int> outliers;  // outlier record: 3 x samples x (sup - inf + 1) entries
  // The per-disease iteration files stay open until the program ends.
  std::array<textio::OutputFile, 3> iteration_files;
};

// The arrays sized by the survey count (after the table is read): t, y and
// the fit state's arrays. A failed allocation ends the program with the
// allocation message.
void create_arrays(MainRecord& r);

// t(i) = the age of survey row i.
void set_ages(MainRecord& r);

// The outlier record, 3 x samples x (sup - inf + 1) zeros.
void create_outlier_record(MainRecord& r);

}  // namespace fitting
