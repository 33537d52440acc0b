/*
 * Fits the parameters by repeatedly solving a subproblem built from the gradients of the errors
 * near the order value. The outer loop picks the index set and forms its gradients at xk; the
 * inner loop raises sigma until a trial lowers the order value enough, and that trial becomes the
 * next xk. FitState carries the data between the steps: each evaluation overwrites faux and
 * indices, so the next index set and the final outliers both come from the sort made at the last
 * trial.
 */
#include "ovo_algorithm.hpp"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "index_set.hpp"
#include "iteration_table.hpp"
#include "model.hpp"
#include "ovo_subproblem.hpp"
#include "sort/dsort.hpp"
#include "textio/fatal_error.hpp"
#include "textio/program.hpp"
#include "textio/standard_output.hpp"

namespace fitting {

namespace {

// Sorts the errors at p with their sample numbers, starting from sample
// order, and returns the q-th smallest.
double order_value(const double* p, int q, std::span<const double> t, std::span<const double> y,
                   int samples, int n, FitState& state) {
  for (int i = 1; i <= samples; ++i) {
    state.faux[i - 1] = fi(p, i, n, t.data(), y.data(), samples);
    state.indices[i - 1] = static_cast<double>(i);
  }
  dsort(state.faux.data(), state.indices.data(), samples, kSortFlag);
  if (q < 1 || q > samples) {
    throw OrderIndexError("order index q = " + std::to_string(q) + " lies outside 1 to " +
                          std::to_string(samples) + ": a fit needs fewer outliers than survey rows");
  }
  // q counts from 1: with 30 samples and q = 28 this is faux[27], and the two largest errors lie
  // behind it.
  return state.faux[q - 1];
}

// The multiplier-weighted sum of the index set's gradients at xk, with the
// parameters that lie on a bound at xtrial set aside; its scaled norm.
double optimality_measure(int m, int n, const std::vector<double>& lambda, FitState& state,
                          const SolverSetup& setup) {
  const int np = n - 1;
  for (int j = 0; j < np; ++j) {
    state.opt_cond[j] = 0.0;
    state.nu_l[j] = 0.0;
    state.nu_u[j] = 0.0;
  }
  for (int j = 0; j < np; ++j) {
    if (state.xtrial[j] <= setup.l[j]) {
      double sum = 0.0;
      for (int i = 0; i < m; ++i) sum = sum + lambda[i] * state.grad[i * np + j];
      state.nu_l[j] = sum;
    } else if (state.xtrial[j] >= setup.u[j]) {
      double sum = 0.0;
      for (int i = 0; i < m; ++i) sum = sum - lambda[i] * state.grad[i * np + j];
      state.nu_u[j] = sum;
    }
  }
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < np; ++j) {
      state.opt_cond[j] = state.opt_cond[j] + lambda[i] * state.grad[i * np + j];
    }
  }
  for (int j = 0; j < np; ++j) {
    // For a parameter on a bound the correction cancels the sum, so it adds nothing to the norm.
    // At a lower bound with sum 0.3, nu_l is 0.3 and 0.3 - 0.3 = 0; at an upper bound nu_u is -0.3
    // and is added.
    state.opt_cond[j] = (state.opt_cond[j] + state.nu_u[j]) - state.nu_l[j];
  }
  return scaled_norm(std::span<const double>(state.opt_cond.data(), np));
}

}  // namespace

FitResult ovo_algorithm(int q, int noutliers, std::span<const double> t, std::span<const double> y,
                        int samples, int n, const OvoSettings& settings, std::span<int> outliers,
                        FitState& state, SolverSetup& setup) {
  const int np = n - 1;
  // The callbacks refer to state, so later changes to xk, grad and sigma reach the solver without
  // building them again.
  const solver::Callbacks callbacks = ovo_callbacks(state);
  FitResult result;

  int iter = 0;
  state.fxk = order_value(state.xk.data(), q, t, y, samples, n, state);
  result.n_eval = 1;
  state.m = mount_idelta(state.faux, settings.delta, q, state.indices, state.idelta);

  textio::print_line(iteration_table_rule());
  textio::print_line(iteration_table_header());
  textio::print_line(iteration_table_rule());
  textio::print_line(iteration_table_start_row(state.fxk, state.m));

  for (;;) {
    ++iter;
    const int m = state.m;

    // Per-iteration arrays, sized by this iteration's index set.
    std::unique_ptr<bool[]> equatn;
    std::unique_ptr<bool[]> linear;
    std::vector<double> lambda;
    try {
      // Plain bool arrays, because std::vector<bool> packs its bits and cannot back the spans
      // handed to the solver.
      equatn.reset(new bool[m]);
      linear.reset(new bool[m]);
      lambda.assign(m, 0.0);
      state.grad.assign(static_cast<std::size_t>(m) * np, 0.0);
    } catch (const std::bad_alloc&) {
      textio::allocation_error_exit("out of memory for the arrays of an index set of " + std::to_string(m) +
                                    " samples");
    }
    for (int i = 0; i < m; ++i) {
      equatn[i] = false;
      linear[i] = false;
    }
    for (int i = 0; i < m; ++i) {
      const auto row = grad_fi(state.xk.data(), state.idelta[i], n, t.data(), y.data(), samples);
      for (int j = 0; j < np; ++j) state.grad[i * np + j] = row[j];
    }

    state.sigma = settings.sigmin;
    int iter_sub = 1;
    for (int j = 0; j < np; ++j) state.x[j] = state.xk[j];
    // With x = xk the step d is zero, so z = 0 meets every constraint and the first solve starts
    // from a feasible point.
    state.x[n - 1] = 0.0;

    // Only sigma changes between trials: x and lambda keep what the previous solve left in them,
    // so a retry starts from there, while the gradients stay those at xk.
    for (;;) {
      solver::algencan(callbacks, setup.settings, n, state.x, setup.l, setup.u, m, lambda,
                       std::span<const bool>(equatn.get(), m),
                       std::span<const bool>(linear.get(), m), setup.coded, setup.checkder,
                       setup.outputs, setup.workspace);
      for (int j = 0; j < np; ++j) state.xtrial[j] = state.x[j];
      state.fxtrial = order_value(state.xtrial.data(), q, t, y, samples, n, state);
      ++result.n_eval;

      const double step = scaled_distance(std::span<const double>(state.xtrial.data(), np),
                                          std::span<const double>(state.xk.data(), np));
      // The required decrease grows with the squared step: a step of 0.1 must lower the order
      // value by at least 0.01 * 1e-8 = 1e-10. A NaN order value fails the comparison and leads to
      // another trial.
      if (state.fxtrial <= state.fxk - (step * step) * kAlpha) break;
      if (iter_sub == kMaxIterSub) break;  // the last trial is taken all the same
      // With sigmin 0.1 and gamma 5 the trials use 0.1, 0.5, 2.5 and so on, weighting distance
      // from xk more each time.
      state.sigma = state.sigma * settings.gamma;
      ++iter_sub;
    }

    // Needs lambda and grad, so it must come before both are released below.
    const double terminate = optimality_measure(m, n, lambda, state, setup);

    double lambda_sum = 0.0;
    for (int i = 0; i < m; ++i) lambda_sum = lambda_sum + lambda[i];
    textio::print_line(
        iteration_table_row(iter, iter_sub, state.fxtrial, terminate, m, lambda_sum));

    lambda = {};
    equatn.reset();
    linear.reset();
    state.grad = {};

    state.fxk = state.fxtrial;
    for (int j = 0; j < np; ++j) state.xk[j] = state.xtrial[j];

    if (terminate <= kEpsilon) break;
    if (iter == kMaxIter) break;
    // No new evaluation is needed: faux and indices were sorted at xtrial, which is now xk.
    state.m = mount_idelta(state.faux, settings.delta, q, state.indices, state.idelta);
  }

  textio::print_line(iteration_table_rule());

  // The first test keeps the start index below from going negative; the cast turns a negative
  // outlier count into a huge one, which the second test rejects.
  if (noutliers > samples || static_cast<std::size_t>(noutliers) > outliers.size()) {
    throw textio::FatalError("outlier count " + std::to_string(noutliers) +
                             " exceeds the survey rows or the outlier record");
  }
  for (int k = 1; k <= noutliers; ++k) {
    // With 30 samples and 3 outliers this reads indices[27] to indices[29], the tail of the
    // increasing sort.
    outliers[k - 1] = static_cast<int>(state.indices[samples - noutliers + k - 1]);
  }
  result.fovo = state.fxk;
  result.iterations = iter;
  return result;
}

}  // namespace fitting
