#include "linalg/householder.hpp"

#include <algorithm>
#include <cmath>

namespace solver::detail {

namespace {

// Norm of col(j:rows), scaled by its largest entry against overflow; 0 and
// the scale itself returned through `scale`.
double scaled_norm_below(const double* col, int j, int rows, double& scale) {
  scale = 0.0;
  for (int i = j; i < rows; ++i) scale = std::max(scale, std::fabs(col[i]));
  double sum = 0.0;
  for (int i = j; i < rows; ++i) sum += (col[i] / scale) * (col[i] / scale);
  return scale * std::sqrt(sum);
}

// z = R^{-1} b(0:k), R upper triangular in a with its diagonal in place.
void back_substitute(const double* a, int rows, int k, const double* b, double* z) {
  for (int j = k - 1; j >= 0; --j) {
    double s = b[j];
    for (int c = j + 1; c < k; ++c) s -= a[static_cast<long>(c) * rows + j] * z[c];
    z[j] = s / a[static_cast<long>(j) * rows + j];
  }
}

template <int kFixedRows>
bool householder_least_squares_sized(double* a, int runtime_rows, int k, double* b,
                                     double rank_tolerance, double* z) {
  const int rows = fixed_or<kFixedRows>(runtime_rows);
  for (int j = 0; j < k; ++j) {
    double* col = a + static_cast<long>(j) * rows;
    double original = 0.0;
    for (int i = 0; i < rows; ++i) original = std::max(original, std::fabs(col[i]));
    double scale = 0.0;
    const double norm = scaled_norm_below(col, j, rows, scale);
    if (!(scale > rank_tolerance * original) || !(original > 0.0)) return false;
    if (!(norm > rank_tolerance * original)) return false;
    const Reflection h = make_reflection(col, j, norm);
    for (int c = j + 1; c < k; ++c)
      apply_reflection<kFixedRows>(col, h.beta, j, rows, a + static_cast<long>(c) * rows, 1);
    apply_reflection<kFixedRows>(col, h.beta, j, rows, b, 1);
    col[j] = h.alpha;  // the rest of the reflector is no longer needed
  }
  back_substitute(a, rows, k, b, z);
  return true;
}

}  // namespace

bool householder_least_squares(double* a, int rows, int k, double* b, double rank_tolerance,
                               double* z) {
  return dispatch_size(rows, [&](auto size) {
    return householder_least_squares_sized<decltype(size)::value>(a, rows, k, b, rank_tolerance,
                                                                  z);
  });
}

}  // namespace solver::detail
