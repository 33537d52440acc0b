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
  const double* residual() const { return r_.data(); }

 private:
  // rows is kFixedRows when that is positive, runtime_rows otherwise.
  template <int kFixedRows>
  bool solve_sized(const double* e, int runtime_rows, int cols, const double* f, double* u);
  template <int kFixedRows>
  bool solve_on_passive(const double* e, int runtime_rows, const double* f);

  std::vector<double> r_;        // f - E u
  std::vector<double> z_;        // least-squares solution on the passive columns
  std::vector<double> qr_;       // the passive columns, factorised
  std::vector<double> rhs_;      // copy of f for the factorisation
  std::vector<double> colnorm_;  // sup-norms of the columns
  std::vector<int> passive_;     // passive column numbers, in order of entry
  std::vector<char> in_passive_;
  std::vector<char> excluded_;   // columns that failed to enter since the last success
  int npassive_ = 0;
};

}  // namespace solver::detail
