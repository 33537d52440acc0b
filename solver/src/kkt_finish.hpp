#pragma once
// The finishing phase: Newton steps on the KKT system from a point near a
// solution. Each step solves the convex QP
//
//   minimise  grad f . p + 0.5 p^T (H + rho_A sum_A a_i a_i^T) p + rho_A sum_A c_i a_i . p
//   subject to  c_i + a_i . p <= 0 (inequalities), h_i + a_i . p = 0 (equalities),
//               l <= x + p <= u,
//
// with H the Hessian of the Lagrangian at the current multipliers and A the
// constraints with positive multipliers (plus the equalities). The added
// rho_A terms vanish on the linearised active constraints, so the QP has the
// Newton step of the KKT system of its active set as its solution, while
// they make the QP strictly convex where H alone is only positive on the
// tangent space (or, as for a linear objective, nowhere). The QP's active
// set is the step's guess of the active constraints; its multipliers are the
// new estimates. Steps stop when they reach rounding level or stop
// contracting. Its result is taken only when it meets the tolerances.
#include <vector>

#include "convex_qp.hpp"
#include "equality_qp.hpp"
#include "kkt_measures.hpp"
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
  KktMeasures measures;
};

// First-order values already known at the starting point (all constraint
// gradients), so that the phase need not evaluate them again.
struct StartValues {
  double f;
  const double* c;                   // m values
  const double* objective_gradient;  // n values
  const double* jacobian;            // m rows of n
};

class KktFinish {
 public:
  void reserve(int n, int m);
  // x in the box, lambda the multiplier estimates. On success x, lambda, f
  // and c are replaced by the final point, its multipliers and values. A
  // trial gives up unless its second Newton point is within efacc and eoacc.
  FinishResult run(Problem& problem, const Box& box, const FinishTolerances& tolerances,
                   bool trial, const StartValues* start, double* x, double* lambda, double& f,
                   double* c);

 private:
  struct Evaluated {
    KktMeasures measures;
    double merit = 0.0;
    double floor = 0.0;
  };
  // n is kFixedN when that is positive, n_ otherwise.
  template <int kFixedN>
  FinishResult run_sized(Problem& problem, const Box& box, const FinishTolerances& tolerances,
                         bool trial, const StartValues* start, double* x, double* lambda,
                         double& f, double* c);
  template <int kFixedN>
  Evaluated evaluate(Problem& problem, const Box& box, double epsfeas, double epsopt);
  template <int kFixedN>
  Evaluated measure(Problem& problem, const Box& box, const double* lambda, double epsfeas,
                    double epsopt);
  void ensure_hessian(Problem& problem);
  template <int kFixedN>
  bool qp_step(const Box& box);
  template <int kFixedN>
  bool newton_on_active_rows(int rows, bool plain);
  void keep_best(const Evaluated& e, double f);

  int n_ = 0;
  int m_ = 0;
  const bool* equatn_ = nullptr;
  ConvexQp qp_;
  EqualityQp equality_qp_;
  std::vector<double> x_, lam_, c_, gf_, jac_, h_, gl_, ulp_;
  std::vector<double> hq_, lq_, q_, rows_, rhs_, mult_, p_, xn_, lamn_;
  std::vector<int> row_of_bound_lower_, row_of_bound_upper_;
  std::vector<char> bound_pushed_;
  std::vector<double> previous_move_;
  std::vector<double> older_move_;  // and of the one before
  bool hessian_valid_ = false;
  bool step_plain_ = false;  // the step solved the active rows without the added curvature
  std::vector<char> active_row_, row_free_sign_, imposed_row_;
  std::vector<int> active_index_, row_code_, previous_active_code_;
  int previous_active_count_ = 0;
  std::vector<double> active_rows_, active_rhs_, pe_, multe_;  // |x_new - x| of the last step taken, per variable
  double rho_a_ = 0.0;
  std::vector<double> best_x_, best_lam_, best_c_;
  Evaluated best_;
  double best_f_ = 0.0;
  double f_ = 0.0;
  bool have_best_ = false;
};

}  // namespace solver::detail
