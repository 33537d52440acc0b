#pragma once
// Least-squares multipliers at a point: lambda (>= 0 for inequalities) and
// bound multipliers nu >= 0 minimising
//
//   || grad f + sum_i lambda_i grad c_i - sum_{x_j = l_j} nu_j e_j + sum_{x_j = u_j} nu_j e_j ||_2
//
// over the constraints within `active_width` of being active (the others get
// 0), by NNLS (an equality's multiplier is the difference of two
// nonnegative ones). They judge how close a starting point is to a KKT
// point, whatever multipliers the caller passed.
#include <vector>

#include "method/kkt_measures.hpp"
#include "linalg/nnls.hpp"

namespace solver::detail {

class MultiplierEstimate {
 public:
  void reserve(int n, int m);
  // gf: objective gradient; jacobian: m rows of n; c: constraint values.
  void estimate(int n, int m, const bool* equatn, const Box& box, const double* x,
                const double* c, const double* gf, const double* jacobian, double active_width,
                double* lambda);

 private:
  Nnls nnls_;
  std::vector<double> columns_;      // E: the active gradients and bound columns, rows of n
  std::vector<double> target_;       // -grad f
  std::vector<double> weights_;      // NNLS solution, one per column
  std::vector<int> column_owner_;    // constraint i (>= 0) or bound -(j + 1)
  std::vector<char> negative_;       // the column enters with its sign flipped
};

}  // namespace solver::detail
