/*
 * Builds small solver inputs from the survey table. The table is parsed once and shared; the other
 * functions evaluate the fitting model on it at a disease's starting point. Two of them pick
 * sample numbers by error or by gradient sign, and those lists, or the plain 1..m, are what
 * ovo_state turns into gradient rows.
 */
#include "ovo_cases.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "disease.hpp"
#include "model.hpp"

namespace solver_test {

const Survey& bundled_survey() {
  // A static local, so the file is read on the first call only; if reading throws, the next call
  // tries again.
  static const Survey survey = [] {
    Survey s;
    std::ifstream in(SURVEY_TABLE);
    int count = 0;
    if (!(in >> count)) throw std::runtime_error("cannot read " SURVEY_TABLE);
    for (int r = 0; r < count; ++r) {
      double age = 0, measles = 0, mumps = 0, rubella = 0, unused = 0;
      // The fifth number is read only to keep the stream in step with the rows.
      if (!(in >> age >> measles >> mumps >> rubella >> unused))
        throw std::runtime_error("bad row in " SURVEY_TABLE);
      s.age.push_back(age);
      s.observed[0].push_back(measles);
      s.observed[1].push_back(mumps);
      s.observed[2].push_back(rubella);
    }
    return s;
  }();
  return survey;
}

std::array<double, 3> starting_point(int disease) {
  return fitting::kDiseases.at(static_cast<std::size_t>(disease)).starting_point;
}

fitting::FitState ovo_state(int disease, const std::vector<int>& samples, double sigma) {
  const Survey& s = bundled_survey();
  // Comes before the unchecked observed[] index: at() throws for a disease out of range.
  const auto xk = starting_point(disease);
  fitting::FitState state;
  state.xk.assign(xk.begin(), xk.end());
  state.sigma = sigma;
  state.m = static_cast<int>(samples.size());
  const auto& y = s.observed[static_cast<std::size_t>(disease)];
  for (const int i : samples) {
    const auto row = fitting::grad_fi(state.xk.data(), i, 4, s.age.data(), y.data(),
                                      static_cast<int>(s.age.size()));
    // Rows are appended one after another in the order of `samples`, so row k belongs to
    // samples[k].
    state.grad.insert(state.grad.end(), row.begin(), row.end());
  }
  return state;
}

std::vector<int> first_samples(int m) {
  std::vector<int> v;
  for (int i = 1; i <= m; ++i) v.push_back(i);
  return v;
}

std::vector<int> index_set(int disease, int q, double delta) {
  const Survey& s = bundled_survey();
  const auto xk = starting_point(disease);
  const auto& y = s.observed[static_cast<std::size_t>(disease)];
  const int samples = static_cast<int>(s.age.size());
  std::vector<std::pair<double, int>> errors;
  for (int i = 1; i <= samples; ++i)
    errors.emplace_back(fitting::fi(xk.data(), i, 4, s.age.data(), y.data(), samples), i);
  // Pairs sort by error, then by sample number, which settles ties.
  std::sort(errors.begin(), errors.end());
  // q counts from 1 and must lie in 1..samples.
  const double fq = errors[static_cast<std::size_t>(q - 1)].first;
  std::vector<int> set;
  // Errors 1, 2, 4 with q = 2 and delta = 1 keep the first two; the set comes out in order of
  // error, not of sample number.
  for (const auto& [error, i] : errors)
    if (std::fabs(fq - error) <= delta) set.push_back(i);
  return set;
}

std::vector<int> samples_with_negative_a(int disease, int count) {
  const Survey& s = bundled_survey();
  const auto xk = starting_point(disease);
  const auto& y = s.observed[static_cast<std::size_t>(disease)];
  const int samples = static_cast<int>(s.age.size());
  std::vector<int> set;
  // Stops at the end of the survey too, so fewer than `count` may be returned.
  for (int i = 1; i <= samples && static_cast<int>(set.size()) < count; ++i)
    if (fitting::grad_fi(xk.data(), i, 4, s.age.data(), y.data(), samples)[0] < 0.0)
      set.push_back(i);
  return set;
}

}  // namespace solver_test
