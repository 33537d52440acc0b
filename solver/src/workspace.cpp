/*
 * Creates a workspace's buffers and grows them together to fit the largest sizes requested.
 */
#include "workspace.hpp"

#include <algorithm>

namespace solver {

Workspace::Workspace() : impl_(std::make_unique<Impl>()) {}
Workspace::~Workspace() = default;

void Workspace::Impl::reserve(int n_new, int m_new) {
  // Only growth allocates; a smaller problem reuses the buffers.
  if (n_new <= n && m_new <= m) return;
  // Each dimension keeps its own maximum: a workspace at n = 4, m = 10 asked for 6 and 3 grows to
  // 6 and 10.
  n = std::max(n, n_new);
  m = std::max(m, m_new);
  const auto sn = static_cast<std::size_t>(n);
  const auto sm = static_cast<std::size_t>(m);
  current.resize(n, m);
  derivatives.resize(n, m);
  constraint_scale.resize(sm);
  lambda_bar.resize(sm);
  lambda_hat.resize(sm);
  gradient.resize(sn);
  hessian.resize(sn * sn);
  ulp.resize(sn);
  estimate.reserve(n, m);
  inner.reserve(n, m);
  finish.reserve(n, m);
}

}  // namespace solver
