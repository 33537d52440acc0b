#include "model.hpp"

#include <cmath>

namespace fitting {

namespace {

// The exponent E, with ebt = exp(-(b t)) already formed. The quotient a/b is
// formed once; 1/b is a factor of its own, never a division by b.
double exponent(double a, double b, double c, double ti, double ebt) {
  const double inv_b = 1.0 / b;
  const double a_b = a / b;
  const double first = (inv_b * (a_b - c)) * (ebt - 1.0);
  const double second = (a_b * ti) * ebt;
  return (first + second) - (c * ti);
}

}  // namespace

double model(const double* x, int i, int /*n*/, const double* t, int /*samples*/) {
  const double a = x[0];
  const double b = x[1];
  const double c = x[2];
  const double ti = t[i - 1];
  const double ebt = std::exp(-(b * ti));
  return 1.0 - std::exp(exponent(a, b, c, ti, ebt));
}

double fi(const double* x, int i, int n, const double* t, const double* y, int samples) {
  const double d = model(x, i, n, t, samples) - y[i - 1];
  return (d * d) * 0.5;
}

std::array<double, 3> grad_fi(const double* x, int i, int /*n*/, const double* t,
                              const double* y, int /*samples*/) {
  const double a = x[0];
  const double b = x[1];
  const double c = x[2];
  const double ti = t[i - 1];

  const double ebt = std::exp(-(ti * b));
  // exp(E) once; the model value is 1 - exp(E) to the last bit.
  const double gaux2 = std::exp(exponent(a, b, c, ti, ebt));
  const double gaux1 = y[i - 1] - (1.0 - gaux2);

  const double bb = b * b;
  const double bbb = b * bb;
  const double two_a = a + a;
  const double inv_b = 1.0 / b;

  // Partial derivatives of E.
  const double de_da = (1.0 / bb) * ((((ti * b) + 1.0) * ebt) - 1.0);
  const double p1 = (two_a * ti) / bb;
  const double p2 = ((ti * ti) * a) / b;
  const double p3 = two_a / bbb;
  const double p4 = c / bb;
  const double p5 = (ti * c) / b;
  const double s = ((((-p1) - p2) - p3) + p4) + p5;
  const double de_db = ((s * ebt) + p3) - p4;
  const double de_dc = ((1.0 - ebt) * inv_b) - ti;

  const double factor = gaux1 * gaux2;
  return {de_da * factor, de_db * factor, de_dc * factor};
}

}  // namespace fitting
