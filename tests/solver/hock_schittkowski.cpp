/*
 * Builds four small problems with hand-written first and second derivatives, each returned with
 * its known minimiser and minimum. Inequalities are rearranged to the form c <= 0 that the dense
 * problems use, so "at least" conditions appear with their signs turned. The functions stored in a
 * problem capture nothing from the builder, so the result can be returned and copied freely. A
 * change to a function has to be repeated in its gradient and Hessian.
 */
#include "hock_schittkowski.hpp"

#include <algorithm>

namespace solver_test {

namespace {
void zero(double* a, int count) { std::fill(a, a + count, 0.0); }
}  // namespace

KnownSolution hs21() {
  DenseProblem p;
  p.n = 2;
  p.m = 1;
  // The first variable starts at -1, below its lower bound of 2, so a run from here also covers a
  // start outside the bounds.
  p.x0 = {-1.0, -1.0};
  p.l = {2.0, -50.0};
  p.u = {50.0, 50.0};
  p.equality = {0};
  p.f = [](const double* x) { return 0.01 * x[0] * x[0] + x[1] * x[1] - 100.0; };
  p.grad = [](const double* x, double* g) {
    g[0] = 0.02 * x[0];
    g[1] = 2.0 * x[1];
  };
  p.hess = [](const double*, double* h) {
    zero(h, 4);
    h[0] = 0.02;
    h[3] = 2.0;
  };
  p.c = [](const double* x, int) { return 10.0 - 10.0 * x[0] + x[1]; };
  p.cgrad = [](const double*, int, double* g) {
    g[0] = -10.0;
    g[1] = 1.0;
  };
  p.chess = [](const double*, int, double* h) { zero(h, 4); };
  // At (2, 0) the objective is 0.04 - 100 = -99.96. The constraint is 10 - 20 = -10 there and has
  // slack; the bound on the first variable is what holds the solution.
  return {"HS21", p, {2.0, 0.0}, -99.96};
}

KnownSolution hs35() {
  DenseProblem p;
  p.n = 3;
  p.m = 1;
  p.x0 = {0.5, 0.5, 0.5};
  p.l = {0.0, 0.0, 0.0};
  p.u = {1e20, 1e20, 1e20};
  p.equality = {0};
  p.f = [](const double* x) {
    return 9.0 - 8.0 * x[0] - 6.0 * x[1] - 4.0 * x[2] + 2.0 * x[0] * x[0] + 2.0 * x[1] * x[1] +
           x[2] * x[2] + 2.0 * x[0] * x[1] + 2.0 * x[0] * x[2];
  };
  p.grad = [](const double* x, double* g) {
    g[0] = -8.0 + 4.0 * x[0] + 2.0 * x[1] + 2.0 * x[2];
    g[1] = -6.0 + 4.0 * x[1] + 2.0 * x[0];
    g[2] = -4.0 + 2.0 * x[2] + 2.0 * x[0];
  };
  p.hess = [](const double*, double* h) {
    // All nine entries are given, row by row, although only the lower triangle is read.
    const double v[9] = {4, 2, 2, 2, 4, 0, 2, 0, 2};
    std::copy(v, v + 9, h);
  };
  p.c = [](const double* x, int) { return x[0] + x[1] + 2.0 * x[2] - 3.0; };
  p.cgrad = [](const double*, int, double* g) {
    g[0] = 1.0;
    g[1] = 1.0;
    g[2] = 2.0;
  };
  p.chess = [](const double*, int, double* h) { zero(h, 9); };
  // The constraint is active here: 4/3 + 7/9 + 8/9 = 3. Without it the minimum would lie at (1, 1,
  // 1).
  return {"HS35", p, {4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0}, 1.0 / 9.0};
}

KnownSolution hs71() {
  DenseProblem p;
  p.n = 4;
  p.m = 2;
  // At the start the product of the variables is 25, which just meets the inequality, while the
  // sum of squares is 52 and misses the equality by 12.
  p.x0 = {1.0, 5.0, 5.0, 1.0};
  p.l = {1.0, 1.0, 1.0, 1.0};
  p.u = {5.0, 5.0, 5.0, 5.0};
  p.equality = {0, 1};
  p.f = [](const double* x) { return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]; };
  p.grad = [](const double* x, double* g) {
    const double s = x[0] + x[1] + x[2];
    g[0] = x[3] * s + x[0] * x[3];
    g[1] = x[0] * x[3];
    g[2] = x[0] * x[3] + 1.0;
    g[3] = x[0] * s;
  };
  p.hess = [](const double* x, double* h) {
    zero(h, 16);
    const double s = x[0] + x[1] + x[2];
    // Writes an entry and its mirror image, so the matrix is symmetric and each mixed derivative
    // is stated only once below.
    auto set = [h](int r, int k, double v) {
      h[r * 4 + k] = v;
      h[k * 4 + r] = v;
    };
    set(0, 0, 2.0 * x[3]);
    set(1, 0, x[3]);
    set(2, 0, x[3]);
    set(3, 0, s + x[0]);
    set(3, 1, x[0]);
    set(3, 2, x[0]);
  };
  p.c = [](const double* x, int i) {
    // The product has to be at least 25, hence the turned sign.
    if (i == 0) return 25.0 - x[0] * x[1] * x[2] * x[3];
    return x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
  };
  p.cgrad = [](const double* x, int i, double* g) {
    if (i == 0) {
      g[0] = -x[1] * x[2] * x[3];
      g[1] = -x[0] * x[2] * x[3];
      g[2] = -x[0] * x[1] * x[3];
      g[3] = -x[0] * x[1] * x[2];
    } else {
      for (int j = 0; j < 4; ++j) g[j] = 2.0 * x[j];
    }
  };
  p.chess = [](const double* x, int i, double* h) {
    zero(h, 16);
    if (i == 0) {
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
          if (r == k) continue;
          // The mixed derivative of the negated product by variables r and k is minus the product
          // of the other two. At the start point the entry for variables 1 and 0 is -(5 * 1) = -5.
          // The diagonal stays zero, as each variable appears only to the first power.
          double v = -1.0;
          for (int q = 0; q < 4; ++q)
            if (q != r && q != k) v *= x[q];
          h[r * 4 + k] = v;
        }
    } else {
      for (int j = 0; j < 4; ++j) h[j * 4 + j] = 2.0;
    }
  };
  return {"HS71", p, {1.0, 4.74299963, 3.82114998, 1.37940829}, 17.0140173};
}

KnownSolution hs76() {
  DenseProblem p;
  p.n = 4;
  p.m = 3;
  p.x0 = {0.5, 0.5, 0.5, 0.5};
  p.l = {0.0, 0.0, 0.0, 0.0};
  p.u = {1e20, 1e20, 1e20, 1e20};
  p.equality = {0, 0, 0};
  p.f = [](const double* x) {
    return x[0] * x[0] + 0.5 * x[1] * x[1] + x[2] * x[2] + 0.5 * x[3] * x[3] - x[0] * x[2] +
           x[2] * x[3] - x[0] - 3.0 * x[1] + x[2] - x[3];
  };
  p.grad = [](const double* x, double* g) {
    g[0] = 2.0 * x[0] - x[2] - 1.0;
    g[1] = x[1] - 3.0;
    g[2] = 2.0 * x[2] - x[0] + x[3] + 1.0;
    g[3] = x[3] + x[2] - 1.0;
  };
  p.hess = [](const double*, double* h) {
    const double v[16] = {2, 0, -1, 0, 0, 1, 0, 0, -1, 0, 2, 1, 0, 0, 1, 1};
    std::copy(v, v + 16, h);
  };
  p.c = [](const double* x, int i) {
    if (i == 0) return x[0] + 2.0 * x[1] + x[2] + x[3] - 5.0;
    if (i == 1) return 3.0 * x[0] + x[1] + 2.0 * x[2] - x[3] - 4.0;
    // This is the condition x[1] + 4 x[2] >= 1.5 with its sign turned, which is why its row in
    // cgrad is negative.
    return 1.5 - x[1] - 4.0 * x[2];
  };
  p.cgrad = [](const double*, int i, double* g) {
    const double rows[3][4] = {{1, 2, 1, 1}, {3, 1, 2, -1}, {0, -1, -4, 0}};
    std::copy(rows[i], rows[i] + 4, g);
  };
  p.chess = [](const double*, int, double* h) { zero(h, 16); };
  // Only the first constraint is active: 3/11 + 46/11 + 6/11 = 5. The second is 18/11 below its
  // limit, and x[2] rests on its lower bound 0.
  return {"HS76", p, {3.0 / 11.0, 23.0 / 11.0, 0.0, 6.0 / 11.0}, -103.0 / 22.0};
}

}  // namespace solver_test
