#pragma once
// Strictly convex QP  minimise 0.5 p^T H p + q^T p  subject to  A p <= b,
// solved exactly (no iteration on p) as a least-distance problem through
// nonnegative least squares: with H = L L^T and v = L^T p + L^{-1} q the
// problem is  minimise ||v||  subject to  -(L^{-1} A^T)^T v >= -b - A H^{-1} q,
// whose solution is read off the NNLS residual of E = [G^T; h^T] against
// e_{n+1} (Lawson and Hanson). Degenerate and repeated rows are harmless:
// NNLS gives weight to an independent subset of them.
#include <vector>

#include "linalg/nnls.hpp"

namespace solver::detail {

class ConvexQp {
 public:
  void reserve(int n, int rows);
  // l: Cholesky factor of H (lower, row-major n x n); a: rows x n row-major.
  // On success p holds the minimiser and mult the multipliers of the rows
  // (>= 0; mult_i > 0 only for rows active at p). Returns false when the rows
  // are inconsistent or NNLS failed.
  bool solve(const double* l, const double* q, const double* a, const double* b, int n, int rows,
             double* p, double* mult);

 private:
  Nnls nnls_;
  std::vector<double> shifted_q_;      // L^{-1} q
  std::vector<double> distance_rows_;  // E: (n + 1) x rows, column-major
  std::vector<double> unit_target_;    // e_{n+1}
};

}  // namespace solver::detail
