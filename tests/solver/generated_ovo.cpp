/*
 * Builds a random OVO subproblem from a seed, taking every value from one SplitMix64 stream in a
 * fixed order: the three entries of xk, then one sign rule per column, then the rows of grad from
 * first to last. Adding, removing or reordering a draw changes what follows it for the same seed.
 */
#include "generated_ovo.hpp"

namespace solver_test {

std::uint64_t SplitMix64::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The top 53 bits fit a double's significand exactly, so no rounding can yield 1.0.
double SplitMix64::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

namespace {

enum class ColumnSign { kMixed, kPositive, kNegative };

ColumnSign draw_column_sign(SplitMix64& random) {
  const double u = random.uniform();
  if (u < 0.5) return ColumnSign::kMixed;
  return u < 0.75 ? ColumnSign::kPositive : ColumnSign::kNegative;
}

double draw_entry(SplitMix64& random, double scale, ColumnSign sign) {
  const double magnitude = scale * (0.1 + 0.9 * random.uniform());
  switch (sign) {
    case ColumnSign::kPositive:
      return magnitude;
    case ColumnSign::kNegative:
      return -magnitude;
    case ColumnSign::kMixed:
      break;
  }
  // Only mixed columns spend a second draw, on the sign.
  return random.uniform() < 0.5 ? magnitude : -magnitude;
}

// 0 (on the bound) or off it, between 0.01 and 1 in two decades. Plain
// arithmetic only: no library function whose last bits could vary.
double draw_parameter(SplitMix64& random) {
  if (random.uniform() < 0.5) return 0.0;
  // If the next draw is 0.5, decade 0.01 gives 0.055 and 0.1 gives 0.55.
  const double decade = random.uniform() < 0.5 ? 0.01 : 0.1;
  return decade * (1.0 + 9.0 * random.uniform());
}

}  // namespace

OvoProblem generated_ovo(double scale, double sigma, int m, std::uint64_t seed) {
  SplitMix64 random(seed);
  OvoProblem p;
  p.sigma = sigma;
  for (double& v : p.xk) v = draw_parameter(random);
  ColumnSign signs[3];
  for (ColumnSign& s : signs) s = draw_column_sign(random);
  p.grad.resize(static_cast<std::size_t>(m) * 3);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < 3; ++j)
      p.grad[static_cast<std::size_t>(i) * 3 + j] = draw_entry(random, scale, signs[j]);
  return p;
}

}  // namespace solver_test
