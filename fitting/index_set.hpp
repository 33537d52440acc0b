#pragma once
// The index set of the OVO method: the samples whose error lies within
// delta of the order value, in increasing order of error.
#include <span>

namespace fitting {

// f: the sorted errors (faux), indices: their sample numbers as reals.
// Writes idelta (samples entries; entries past m are 0) and returns m.
// A NaN error never enters; a NaN or infinite order value admits none.
int mount_idelta(std::span<const double> f, double delta, int q, std::span<const double> indices,
                 std::span<int> idelta);

}  // namespace fitting
