#pragma once
// The age model of the proportion seropositive, the error of one sample and
// its gradient. Every value is formed by a fixed sequence of double
// operations (no fused multiply-add, no regrouping): last bits decide which
// sample errors tie in the OVO method.
//
// x holds (a, b, c); sample numbers i count from 1; t and y hold `samples`
// values. The caller guarantees 1 <= i <= samples and n = 4; nothing is
// checked, and b = 0 gives NaN throughout.
#include <array>

namespace fitting {

// Proportion seropositive at age t(i): 1 - exp(E) with
// E = (1/b)((a/b) - c)(exp(-b t) - 1) + (a/b) t exp(-b t) - c t.
double model(const double* x, int i, int n, const double* t, int samples);

// Error of sample i: 0.5 (model - y(i))^2.
double fi(const double* x, int i, int n, const double* t, const double* y, int samples);

// Gradient of the error of sample i with respect to (a, b, c).
std::array<double, 3> grad_fi(const double* x, int i, int n, const double* t, const double* y,
                              int samples);

}  // namespace fitting
