/*
 * Packs the numbers of the samples near the order value into the front of a zeroed array.
 */
#include "index_set.hpp"

#include <cmath>

namespace fitting {

int mount_idelta(std::span<const double> f, double delta, int q, std::span<const double> indices,
                 std::span<int> idelta) {
  for (int& entry : idelta) entry = 0;
  // q counts from 1, so the caller must keep it within 1 to f.size().
  const double fq = f[q - 1];
  int m = 0;
  for (std::size_t k = 0; k < f.size(); ++k) {
    if (std::fabs(fq - f[k]) <= delta) {
      idelta[m] = static_cast<int>(indices[k]);
      ++m;
    }
  }
  return m;
}

}  // namespace fitting
