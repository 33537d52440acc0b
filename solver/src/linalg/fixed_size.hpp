#pragma once
// Kernels on a handful of variables run markedly faster when their size is
// a compile-time constant: the loops unroll and the index arithmetic folds.
// A kernel takes its size as the template argument kFixed, 1 to
// kMaxFixedSize, or 0 for a size known only at run time. The arithmetic and
// its order are the same in every instance, so results never depend on
// which one runs.
#include <type_traits>

namespace solver::detail {

inline constexpr int kMaxFixedSize = 6;

// The size that the instance kFixed works with.
template <int kFixed>
constexpr int fixed_or(int runtime) {
  return kFixed > 0 ? kFixed : runtime;
}

template <int kSize, class Body>
decltype(auto) dispatch_size_from(int n, Body& body) {
  if constexpr (kSize > kMaxFixedSize) {
    return body(std::integral_constant<int, 0>{});
  } else {
    if (n == kSize) return body(std::integral_constant<int, kSize>{});
    return dispatch_size_from<kSize + 1>(n, body);
  }
}

// body(std::integral_constant<int, n>{}) when 1 <= n <= kMaxFixedSize,
// body(std::integral_constant<int, 0>{}) otherwise.
template <class Body>
decltype(auto) dispatch_size(int n, Body&& body) {
  return dispatch_size_from<1>(n, body);
}

}  // namespace solver::detail
