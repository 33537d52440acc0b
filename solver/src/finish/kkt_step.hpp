#pragma once
// One step of the finishing phase: the convex QP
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
// new estimates. On the QP's active rows the Newton step of the KKT system
// then replaces the QP's step, which the least-distance solve computes with
// cancellation.
#include <vector>

#include "linalg/convex_qp.hpp"
#include "linalg/equality_qp.hpp"
#include "method/kkt_measures.hpp"

namespace solver::detail {

// The point a step starts from, with what it needs of it.
struct StepPoint {
  const double* x;                    // n variables, in the box
  const double* lambda;               // m multipliers
  const double* c;                    // m constraint values
  const double* objective_gradient;   // n values
  const double* jacobian;             // m rows of n
  const double* hessian;              // of the Lagrangian, n x n
  const double* lagrangian_gradient;  // n values
};

class KktStep {
 public:
  void reserve(int n, int m);
  // The next step guesses its active set from the multipliers rather than
  // from the previous step's.
  void restart() { previous_active_count_ = -1; }
  // One step from `at`; false when the QP cannot be solved. Then x() and
  // lambda() hold the new point (on the bounds exactly where the QP holds a
  // bound active) and its multipliers.
  bool take(const StepPoint& at, const Box& box, int n, int m, const bool* equatn);
  const double* x() const { return new_x_.data(); }
  const double* lambda() const { return new_lambda_.data(); }

 private:
  // The QP's objective with the added curvature, and its factor.
  struct QpObjective {
    std::vector<double> hessian;  // H + rho_A (...), n x n
    std::vector<double> factor;   // its Cholesky factor
    std::vector<double> linear;   // grad f + rho_A sum_A c_i a_i
    double rho_a = 0.0;
  };
  // The QP's rows a . p <= rhs: constraints in order (an equality as two
  // opposite rows), then the bounds that can bind.
  struct QpRows {
    std::vector<double> coefficients;  // rows of n
    std::vector<double> rhs;
    std::vector<int> code;             // i, m + i (an equality's mirror), 2m + j, 2m + n + j (bounds)
    std::vector<char> free_sign;       // the row's multiplier may take either sign
    std::vector<char> active;
    std::vector<int> lower_bound_row;  // row of x_j >= l_j, or -1
    std::vector<int> upper_bound_row;  // row of x_j <= u_j, or -1
    int count = 0;
  };
  // The QP's solution, or the Newton step that replaces it.
  struct QpSolution {
    std::vector<double> step;         // p
    std::vector<double> multipliers;  // one per row
    bool plain = false;  // the active rows were solved without the added curvature
  };
  // The KKT system of the active rows.
  struct ActiveSystem {
    std::vector<int> row;              // the active rows, increasing
    std::vector<double> coefficients;  // their rows of n
    std::vector<double> rhs;
    std::vector<double> step;
    std::vector<double> multipliers;
    std::vector<char> imposed;         // per QP row: imposed by the equality QP
  };

  template <int kFixedN>
  bool take_sized(const StepPoint& at, const Box& box);
  template <int kFixedN>
  double first_added_curvature(const StepPoint& at, const Box& box);
  template <int kFixedN>
  bool factor_qp_objective(const StepPoint& at, double rho_a);
  template <int kFixedN>
  void assemble_qp_objective(const StepPoint& at, double rho_a);
  template <int kFixedN>
  void build_rows(const StepPoint& at, const Box& box);
  void guess_active_set(const StepPoint& at, const Box& box);
  template <int kFixedN>
  bool newton_on_previous_active_set();
  template <int kFixedN>
  bool solve_qp();
  void remember_active_set();
  template <int kFixedN>
  void new_multipliers(const StepPoint& at);
  template <int kFixedN>
  void new_point(const StepPoint& at, const Box& box);
  template <int kFixedN>
  bool newton_on_active_rows(bool plain);
  template <int kFixedN>
  int gather_active_rows();
  template <int kFixedN>
  bool inactive_rows_hold() const;

  int n_ = 0;
  int m_ = 0;
  const bool* equatn_ = nullptr;
  const StepPoint* at_ = nullptr;   // the point of the step being taken
  std::vector<char> bound_pushed_;  // on a bound that the Lagrangian gradient pushes against
  QpObjective objective_;
  QpRows rows_;
  QpSolution solution_;
  ActiveSystem active_;
  ConvexQp qp_;
  EqualityQp equality_qp_;
  std::vector<int> previous_active_code_;  // row codes of the previous step's active set
  int previous_active_count_ = -1;         // -1: no previous step
  std::vector<double> new_x_;
  std::vector<double> new_lambda_;
};

}  // namespace solver::detail
