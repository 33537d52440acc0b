#pragma once
// The finishing phase: Newton steps on the KKT system from a point near a
// solution (each a KktStep), until the steps reach rounding level or stop
// contracting. Its result is taken only when it meets the tolerances.
#include <vector>

#include "finish/kkt_step.hpp"
#include "method/iterate.hpp"
#include "method/kkt_measures.hpp"
#include "problem.hpp"

namespace solver::detail {

struct FinishTolerances {
  double epsfeas;  // tolerances the result must meet
  double epsopt;
  double efacc;    // nearness required of a trial's second Newton point
  double eoacc;
};

struct FinishResult {
  bool success = false;  // the returned point meets the tolerances
  int iterations = 0;    // QP steps taken
  KktMeasures measures;  // of the returned point, or of the best one tried
};

class KktFinish {
 public:
  void reserve(int n, int m);
  // `point`: x in the box, the multiplier estimates, and f and c at x;
  // `start`, when not null, the first derivatives at x. On success `point`
  // is replaced by the final point, its multipliers and values; otherwise
  // it is left alone. A trial gives up unless its second Newton point is
  // within efacc and eoacc.
  FinishResult run(Problem& problem, const Box& box, const FinishTolerances& tolerances,
                   bool trial, const FirstDerivatives* start, Iterate& point);

 private:
  // How a point with its multipliers measures against the tolerances.
  struct Evaluated {
    KktMeasures measures;
    double merit = 0.0;  // the largest measure relative to its tolerance
    double floor = 0.0;  // the rounding floor of nlpsupn, when it was needed
  };
  // The last step's size, by three yardsticks.
  struct StepSize {
    double largest = 0.0;   // sup-norm of the move
    double relative = 0.0;  // largest move relative to |x_j|
    bool negligible = true; // every move within rounding of x_j or of its previous move
  };

  template <int kFixedN>
  FinishResult run_sized(Problem& problem, const Box& box, const FinishTolerances& tolerances,
                         bool trial, const FirstDerivatives* start, Iterate& point);
  template <int kFixedN>
  Evaluated begin(Problem& problem, const Box& box, const FinishTolerances& tolerances,
                  const FirstDerivatives* start, const Iterate& point);
  template <int kFixedN>
  Evaluated evaluate(Problem& problem, const Box& box, const FinishTolerances& tolerances);
  template <int kFixedN>
  Evaluated measure(Problem& problem, const Box& box, const double* lambda,
                    const FinishTolerances& tolerances);
  void ensure_hessian(Problem& problem);
  bool take_step(const Box& box);
  template <int kFixedN>
  StepSize step_size(int k) const;
  template <int kFixedN>
  void move_to_step();
  template <int kFixedN>
  bool next_step_negligible() const;
  void keep_best(const Evaluated& e);
  // Sets result's success and measures; on success `point` takes the result.
  void hand_back(const Evaluated& last, const FinishTolerances& tolerances, Iterate& point,
                 FinishResult& result);

  int n_ = 0;
  int m_ = 0;
  const bool* equatn_ = nullptr;
  KktStep step_;
  // The phase's current point and what is known at it.
  Iterate point_;
  FirstDerivatives derivatives_;
  std::vector<double> hessian_;              // of the Lagrangian, n x n
  bool hessian_valid_ = false;               // hessian_ belongs to point_
  std::vector<double> lagrangian_gradient_;  // with point_'s multipliers
  std::vector<double> ulp_;                  // room for the rounding floor
  // The moves |x_new - x| of the last two steps taken, per variable.
  std::vector<double> previous_move_;
  std::vector<double> older_move_;
  // The best-measured point so far.
  Iterate best_point_;
  Evaluated best_;
  bool have_best_ = false;
};

}  // namespace solver::detail
