/*
 * Turns the callbacks' sparse, flag-reporting interface into plain values, dense gradient rows and
 * full symmetric Hessians. bind comes first, because it sets the sizes, the buffers and the
 * callbacks that every evaluation uses; set_scaling may then redirect callbacks_. The derivative
 * methods share one set of index and value buffers, so each result is checked and unpacked before
 * the next callback overwrites it.
 */
#include "problem.hpp"

#include <algorithm>
#include <cmath>

namespace solver::detail {

namespace {
constexpr int kMaxRoom = 1 << 20;
}  // namespace

void Problem::bind(const Callbacks& callbacks, int n, int m, std::span<const bool> equatn,
                   int jacobian_room, int hessian_room) {
  // Only addresses are kept, here and for equatn, so both must outlive the evaluations. Resetting
  // callbacks_ also drops the scaling of an earlier solve.
  given_ = &callbacks;
  callbacks_ = &callbacks;
  n_ = n;
  m_ = m;
  equatn_ = equatn.data();
  // The room offered to a callback is the setting, up to kMaxRoom entries:
  // more than any dense gradient or Hessian of a problem this solver can
  // handle, and a bound on what a huge setting would allocate.
  jacobian_room_ = std::min(jacobian_room, kMaxRoom);
  hessian_room_ = std::min(hessian_room, kMaxRoom);
  // One size serves Jacobian rows and Hessians: rooms 500 and 2000 give 2000 entries. The 1 keeps
  // a negative setting from becoming a huge size_t.
  const auto room = static_cast<std::size_t>(std::max({jacobian_room_, hessian_room_, 1}));
  if (room_ < room) {
    index1_.reset(new int[room]);
    index2_.reset(new int[room]);
    values_.reset(new double[room]);
    room_ = room;
  }
}

void Problem::set_scaling(double objective_scale, const double* constraint_scale) {
  // Scales from given_, not callbacks_, so a second call replaces the factors instead of
  // compounding them.
  callbacks_ = &scaled_.scale(*given_, objective_scale, constraint_scale, m_);
}

void Problem::check_flag(int flag) const {
  if (flag != 0) throw EvaluationFailure{kEvaluationFailed};
}

void Problem::check_sparse(int count, int lim, bool lmem) const {
  // Tested before the count, so a lack of room keeps its own inform code whatever count came with
  // it.
  if (lmem) throw EvaluationFailure{kNotEnoughRoom};
  if (count < 0 || count > lim) throw EvaluationFailure{kEvaluationFailed};
}

double Problem::objective(const double* x) {
  double f = 0.0;
  int flag = 0;
  callbacks_->evalf(n_, x, f, flag);
  check_flag(flag);
  return f;
}

void Problem::objective_gradient(const double* x, double* g) {
  int flag = 0;
  callbacks_->evalg(n_, x, g, flag);
  check_flag(flag);
}

double Problem::constraint(const double* x, int i) {
  double c = 0.0;
  int flag = 0;
  callbacks_->evalc(n_, x, i + 1, c, flag);
  check_flag(flag);
  return c;
}

void Problem::constraint_gradient(const double* x, int i, double* row) {
  int count = 0;
  bool lmem = false;
  int flag = 0;
  callbacks_->evaljac(n_, x, i + 1, index1_.get(), values_.get(), count, jacobian_room_, lmem,
                      flag);
  check_flag(flag);
  check_sparse(count, jacobian_room_, lmem);
  std::fill(row, row + n_, 0.0);
  for (int k = 0; k < count; ++k) {
    const int j = index1_[k];
    if (j < 1 || j > n_) throw EvaluationFailure{kEvaluationFailed};
    // Repeated indices add up: entries (2, 1.5) and (2, 0.5) leave 2.0 in row[1].
    row[j - 1] += values_[k];
  }
}

// Entries (row, column) are placed in both triangles; an entry given in the
// upper triangle is taken as its mirror.
void Problem::add_triangle(int count, double weight, double* h) const {
  for (int k = 0; k < count; ++k) {
    const int r = index1_[k];
    const int c = index2_[k];
    if (r < 1 || r > n_ || c < 1 || c > n_) throw EvaluationFailure{kEvaluationFailed};
    const double v = weight * values_[k];
    // With n_ = 3 and weight 0.5, entry (3, 1) of value 2 adds 1 to h[6] and to h[2]. Giving (1,
    // 3) as well would count it twice.
    h[(r - 1) * n_ + (c - 1)] += v;
    if (r != c) h[(c - 1) * n_ + (r - 1)] += v;
  }
}

void Problem::add_objective_hessian(const double* x, double weight, double* h) {
  if (weight == 0.0) return;
  int count = 0;
  bool lmem = false;
  int flag = 0;
  callbacks_->evalh(n_, x, index1_.get(), index2_.get(), values_.get(), count, hessian_room_,
                    lmem, flag);
  check_flag(flag);
  check_sparse(count, hessian_room_, lmem);
  add_triangle(count, weight, h);
}

void Problem::add_constraint_hessian(const double* x, int i, double weight, double* h) {
  if (weight == 0.0) return;
  int count = 0;
  bool lmem = false;
  int flag = 0;
  callbacks_->evalhc(n_, x, i + 1, index1_.get(), index2_.get(), values_.get(), count,
                     hessian_room_, lmem, flag);
  check_flag(flag);
  check_sparse(count, hessian_room_, lmem);
  add_triangle(count, weight, h);
}

}  // namespace solver::detail
