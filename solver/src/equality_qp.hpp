#pragma once
// Equality-constrained QP  minimise 0.5 p^T H p + q^T p  subject to
// a_r . p = b_r (k rows), by the null-space method on a column-pivoted
// Householder QR of the rows: an independent subset of the rows is imposed
// (dependent rows get multiplier 0), the range-space part of p comes from
// the imposed rows alone, and the null-space part from the reduced Hessian.
// This is the Newton step on the KKT system of those rows; when b = 0 and
// the rows fix p, p comes out exactly 0.
#include <vector>

namespace solver::detail {

class EqualityQp {
 public:
  void reserve(int n, int k);
  // h: n x n (full); rows: k x n row-major. mult (k) solves
  // H p + q + sum_r mult_r a_r = 0 on the imposed rows. Returns false when
  // the reduced Hessian is not positive definite.
  bool solve(const double* h, const double* q, const double* rows, const double* b, int n, int k,
             double* p, double* mult);
  // After solve: whether row c was imposed (the others were dependent).
  bool imposed(int c) const { return imposed_[c] != 0; }

 private:
  // n is kFixedN when that is positive, runtime_n otherwise.
  template <int kFixedN>
  bool solve_sized(const double* h, const double* q, const double* rows, const double* b, int k,
                   double* p, double* mult, int runtime_n);

  std::vector<double> at_, beta_, q_full_, reduced_, hz_, reduced_l_, rhs_, work_, g_, colnorm_;
  std::vector<int> perm_;
  std::vector<char> imposed_;
};

}  // namespace solver::detail
