#include "dsort.hpp"

#include <cstdint>
#include <utility>

#include "textio/free_format.hpp"
#include "textio/standard_output.hpp"

namespace fitting {

namespace {

// Continuing with the shorter part keeps the deferred segments below
// log2 n, so 30 entries cover every count a 32-bit integer can hold.
constexpr int kMaxDeferred = 30;

void negate(double* x, int n) {
  for (int k = 0; k < n; ++k) x[k] = -x[k];
}

// Positions count from 1 as in the algorithm: p(k) is element k.
class Positions {
 public:
  Positions(double* x, double* y, bool carry) : x_(x), y_(y), carry_(carry) {}
  double& operator()(int k) const { return x_[k - 1]; }
  void exchange(int a, int b) const {
    std::swap(x_[a - 1], x_[b - 1]);
    if (carry_) std::swap(y_[a - 1], y_[b - 1]);
  }

 private:
  double* x_;
  double* y_;
  bool carry_;
};

void sort_increasing(const Positions& x, int n) {
  int first[kMaxDeferred];
  int last[kMaxDeferred];
  int deferred = 0;
  int i = 1;
  int j = n;
  for (;;) {
    if (j > i) {
      // Pivot at i + floor((j - i) * 53 / 128).
      const int ij =
          i + static_cast<int>((static_cast<std::int64_t>(j - i) * 53) / 128);
      if (x(i) > x(ij)) x.exchange(i, ij);
      if (x(j) < x(ij)) {
        x.exchange(j, ij);
        if (x(i) > x(ij)) x.exchange(i, ij);
      }
      const double t = x(ij);
      int l = j;
      int k = i;
      for (;;) {
        do --l; while (x(l) > t);
        do ++k; while (x(k) < t);
        if (k > l) break;
        x.exchange(k, l);
      }
      // Defer the longer part, continue with the shorter one.
      if (l - i > j - k) {
        first[deferred] = i;
        last[deferred] = l;
        ++deferred;
        i = k;
      } else {
        first[deferred] = k;
        last[deferred] = j;
        ++deferred;
        j = l;
      }
      continue;
    }
    if (deferred == 0) return;
    --deferred;
    i = first[deferred];
    j = last[deferred];
  }
}

}  // namespace

void dsort(double* x, double* y, int n, int kflag) {
  if (n <= 0) {
    textio::print_line(
        textio::FreeLine().text("The number of values to be sorted is not positive.").str());
    return;
  }
  if (kflag != 2 && kflag != 1 && kflag != -1 && kflag != -2) {
    textio::print_line(textio::FreeLine()
                           .text("The sort control parameter, K, ")
                           .text("is not 2, 1, -1, or -2.")
                           .str());
    return;
  }
  const bool carry = kflag == 2 || kflag == -2;
  if (kflag < 0) negate(x, n);
  sort_increasing(Positions(x, carry ? y : x, carry), n);
  if (kflag < 0) negate(x, n);
}

}  // namespace fitting
