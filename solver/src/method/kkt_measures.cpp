#include "method/kkt_measures.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace solver::detail {

double infeasibility(const double* c, const bool* equatn, int m) {
  double s = 0.0;
  for (int i = 0; i < m; ++i) {
    const double v = equatn[i] ? std::fabs(c[i]) : std::max(c[i], 0.0);
    if (std::isnan(v)) return v;
    s = std::max(s, v);
  }
  return s;
}

double complementarity(const double* c, const double* lambda, const bool* equatn, int m) {
  double s = 0.0;
  for (int i = 0; i < m; ++i) {
    if (equatn[i]) continue;
    const double v = std::fabs(std::min(-c[i], lambda[i]));
    if (std::isnan(v)) return v;
    s = std::max(s, v);
  }
  return s;
}

// |P(x_j - g_j) - x_j| formed as |clamp(-g_j, l_j - x_j, u_j - x_j)|: the
// same number, except that a gradient below the last place of a large x_j
// is not rounded away (which would make any far point of an unbounded
// problem look stationary).
double projected_gradient_norm(const double* x, const double* g, const Box& box, int n) {
  double s = 0.0;
  for (int j = 0; j < n; ++j) {
    const double v = std::fabs(std::clamp(-g[j], box.l[j] - x[j], box.u[j] - x[j]));
    if (std::isnan(v) || std::isnan(g[j])) return std::numeric_limits<double>::quiet_NaN();
    s = std::max(s, v);
  }
  return s;
}

bool meets_tolerances(const KktMeasures& k, double epsfeas, double epsopt, double rounding_floor) {
  return k.cnorm <= epsfeas && k.snorm <= epsfeas && k.nlpsupn <= epsopt + rounding_floor;
}

double gradient_rounding_floor(const double* h, const double* x, int n, double* ulp) {
  for (int k = 0; k < n; ++k) {
    const double ax = std::fabs(x[k]);
    ulp[k] = std::nextafter(ax, std::numeric_limits<double>::infinity()) - ax;
  }
  double floor = 0.0;
  for (int j = 0; j < n; ++j) {
    double s = 0.0;
    for (int k = 0; k < n; ++k) s += std::fabs(h[j * n + k]) * ulp[k];
    floor = std::max(floor, s);
  }
  return std::isfinite(floor) ? floor : 0.0;
}

}  // namespace solver::detail
