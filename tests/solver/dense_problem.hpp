#pragma once
// Test problems written densely, turned into the solver's sparse callbacks,
// and a helper that runs the solver on them.
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "solver/algencan.hpp"

namespace solver_test {

struct DenseProblem {
  int n = 0;
  int m = 0;
  std::vector<double> x0, l, u;
  std::vector<int> equality;  // per constraint: 1 for h_i = 0, 0 for c_i <= 0
  std::function<double(const double*)> f;
  std::function<void(const double*, double*)> grad;  // n entries
  std::function<void(const double*, double*)> hess;  // n x n row-major, lower triangle read
  std::function<double(const double*, int)> c;       // constraint i from 0
  std::function<void(const double*, int, double*)> cgrad;
  std::function<void(const double*, int, double*)> chess;
};

// Sparse callbacks (all n gradient entries, the nonzero lower-triangle
// Hessian entries) over a problem that must outlive them.
solver::Callbacks callbacks_of(const DenseProblem& p);

// The settings of the fitting program: epsfeas = epsopt = 1e-8, efstain
// 1e-4, eostain 1e-12, efacc = eoacc 1e-4, room 10000, one parameter line.
solver::Settings standard_settings();

std::array<bool, 11> six_slots_coded();

// Owned bool array for the solver's span<const bool> arguments.
class Flags {
 public:
  explicit Flags(const std::vector<int>& values);
  std::span<const bool> span() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<bool[]> data_;
  std::size_t size_;
};

struct Run {
  std::vector<double> x;
  std::vector<double> lambda;
  solver::Outputs outputs;
};

// Solves from p.x0 (or x) with multipliers lambda (0 when empty).
Run run_solver(const DenseProblem& p, const solver::Settings& settings,
               std::vector<double> lambda = {}, std::vector<double> x = {},
               solver::Workspace* workspace = nullptr);

}  // namespace solver_test
