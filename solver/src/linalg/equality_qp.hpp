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
  template <int kFixedN>
  int factor_rows(const double* rows, int k, int runtime_n);
  template <int kFixedN>
  void form_q(int rank, int runtime_n);
  template <int kFixedN>
  void range_step(const double* b, int rank, int runtime_n, double* p);
  template <int kFixedN>
  bool null_space_step(const double* h, const double* q, int rank, int runtime_n, double* p);
  template <int kFixedN>
  void multipliers(const double* h, const double* q, const double* p, int rank, int k,
                   int runtime_n, double* mult);
  template <int kFixedN>
  void gradient_at(const double* h, const double* q, const double* p, int runtime_n);
  double r_entry(int i, int c, int n) const;

  std::vector<double> reflectors_;       // A^T (n x k, column-major), overwritten by the QR
  std::vector<double> reflector_beta_;   // v^T v / 2 of each reflector
  std::vector<double> r_diagonal_;       // R(j, j)
  std::vector<double> row_norm_;         // sup-norm of each row
  std::vector<int> row_order_;           // the pivoting's permutation of the rows
  std::vector<char> imposed_;
  std::vector<double> q_matrix_;         // Q, n x n row-major: Y its first rank columns, Z the rest
  std::vector<double> range_coefficients_;  // y with R^T y = b
  std::vector<double> gradient_at_p_;    // q + H p
  std::vector<double> hessian_z_;        // H Z, n x nz row-major
  std::vector<double> reduced_hessian_;  // Z^T H Z, lower triangle
  std::vector<double> reduced_factor_;
  std::vector<double> null_step_;        // w with (Z^T H Z) w = -Z^T (q + H p)
};

}  // namespace solver::detail
