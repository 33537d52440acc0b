#pragma once
// Nonnegative least squares (Lawson and Hanson's active-set method):
// minimise ||E u - f||_2 subject to u >= 0, E dense column-major rows x cols.
// The columns with u_j > 0 are kept linearly independent, so identical or
// dependent columns share no weight: one of them carries it. This is what
// makes multipliers of dependent active constraints well defined here.
#include <vector>

namespace solver::detail {

class Nnls {
 public:
  void reserve(int rows, int cols);
  // Returns false when the iteration limit is reached (u is then the last
  // feasible iterate). residual() is f - E u afterwards.
  bool solve(const double* e, int rows, int cols, const double* f, double* u);
  const double* residual() const { return residual_.data(); }

 private:
  // rows is kFixedRows when that is positive, runtime_rows otherwise.
  template <int kFixedRows>
  bool solve_sized(const double* e, int runtime_rows, int cols, const double* f, double* u);
  template <int kFixedRows>
  int entering_column(const double* e, int runtime_rows, int cols, double f_norm) const;
  template <int kFixedRows>
  void admit(int entering, const double* e, int runtime_rows, int cols, const double* f,
             double* u, bool& failed);
  template <int kFixedRows>
  bool solve_on_passive(const double* e, int runtime_rows, const double* f);
  void step_towards_passive_solution(double* u);
  template <int kFixedRows>
  void update_residual(const double* e, int runtime_rows, int cols, const double* f,
                       const double* u);

  std::vector<double> residual_;          // f - E u
  std::vector<double> passive_solution_;  // least squares on the passive columns
  std::vector<double> passive_columns_;   // the passive columns, factorised
  std::vector<double> factored_rhs_;      // copy of f for the factorisation
  std::vector<double> column_norm_;       // sup-norms of the columns
  std::vector<int> passive_;              // passive column numbers, in order of entry
  std::vector<char> in_passive_;
  std::vector<char> excluded_;            // columns that failed to enter since the last success
  int passive_count_ = 0;
};

}  // namespace solver::detail
