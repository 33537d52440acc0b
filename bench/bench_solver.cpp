// One OVO subproblem solve (the fitting program's callbacks and settings,
// measles gradients at its starting point on the bundled survey) for
// m = 1, 5, 10 and 29 constraints and sigma 0.1 and 1e6, cold (x = (xk, 0),
// multipliers 0, as the first trial of an outer iteration) and warm (from
// the solution and multipliers of the trial with sigma / 5, as every later
// trial). The m = 29 index set repeats samples 1 to 5: 25 and more
// constraints active at the solution, in pairs of identical rows.
//
// Runs in a temporary working directory holding ".silent", so that the
// solver writes no report. Reported: medians of 10 repetitions.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fit_state.hpp"
#include "model.hpp"
#include "ovo_subproblem.hpp"
#include "solver/algencan.hpp"

namespace {

constexpr int kN = 4;

struct Survey {
  std::vector<double> age, measles;
};

Survey read_survey() {
  std::ifstream in(SURVEY_TABLE);
  int count = 0;
  if (!(in >> count)) throw std::runtime_error("cannot read " SURVEY_TABLE);
  Survey s;
  for (int r = 0; r < count; ++r) {
    double age = 0, measles = 0, mumps = 0, rubella = 0, unused = 0;
    in >> age >> measles >> mumps >> rubella >> unused;
    s.age.push_back(age);
    s.measles.push_back(measles);
  }
  return s;
}

std::vector<int> samples_for(int m, const Survey& s, const double* xk) {
  std::vector<int> v;
  if (m == 29) {
    for (int i = 0; i < 29; ++i) v.push_back(1 + i % 5);
  } else if (m == 10) {
    // Ten samples whose gradient has a negative a-component: the start is
    // then no solution.
    for (int i = 1; i <= static_cast<int>(s.age.size()) && v.size() < 10; ++i)
      if (fitting::grad_fi(xk, i, kN, s.age.data(), s.measles.data(),
                           static_cast<int>(s.age.size()))[0] < 0.0)
        v.push_back(i);
  } else {
    for (int i = 1; i <= m; ++i) v.push_back(i);
  }
  return v;
}

// Everything one solve needs, built once; the start is copied in place.
struct Subproblem {
  fitting::FitState state;
  solver::Callbacks callbacks;
  solver::Settings settings;
  std::array<bool, 11> coded{true, true, true, true, true, true, false, false, false, false, false};
  std::vector<double> l{0.0, 0.0, 0.0, -1e20};
  std::vector<double> u{1e20, 1e20, 1e20, 0.0};
  std::unique_ptr<bool[]> no;
  std::vector<double> x0, lambda0, x, lambda;
  solver::Outputs out;
  solver::Workspace workspace;

  Subproblem(int m, double sigma, bool warm) {
    static const Survey survey = read_survey();
    state.xk = {0.197, 0.287, 0.021};
    for (const int i : samples_for(m, survey, state.xk.data())) {
      const auto row = fitting::grad_fi(state.xk.data(), i, kN, survey.age.data(),
                                        survey.measles.data(), static_cast<int>(survey.age.size()));
      state.grad.insert(state.grad.end(), row.begin(), row.end());
    }
    state.m = m;
    callbacks = fitting::ovo_callbacks(state);
    settings.vparam[0] = "ITERATIONS-OUTPUT-DETAIL 0";
    settings.vparam[0].resize(80, ' ');
    no.reset(new bool[m]());
    x0 = {state.xk[0], state.xk[1], state.xk[2], 0.0};
    lambda0.assign(m, 0.0);
    x = x0;
    lambda = lambda0;
    if (warm) {
      state.sigma = sigma / 5.0;
      solve_from_start();
      x0 = x;
      lambda0 = lambda;
    }
    state.sigma = sigma;
  }

  void solve_from_start() {
    std::copy(x0.begin(), x0.end(), x.begin());
    std::copy(lambda0.begin(), lambda0.end(), lambda.begin());
    solver::algencan(callbacks, settings, kN, x, l, u, state.m, lambda,
                     std::span<const bool>(no.get(), state.m),
                     std::span<const bool>(no.get(), state.m), coded, false, out, workspace);
  }
};

void BM_OvoSubproblem(benchmark::State& st) {
  const int m = static_cast<int>(st.range(0));
  const double sigma = st.range(1) == 0 ? 0.1 : 1e6;
  const bool warm = st.range(2) != 0;
  Subproblem p(m, sigma, warm);
  for (auto _ : st) {
    p.solve_from_start();
    benchmark::DoNotOptimize(p.x.data());
  }
  if (p.out.inform != solver::kSolved) st.SkipWithError("solve did not end with inform 0");
  st.SetLabel(std::string(warm ? "warm" : "cold") + ", sigma " + (st.range(1) == 0 ? "0.1" : "1e6"));
}

BENCHMARK(BM_OvoSubproblem)
    ->ArgNames({"m", "sigma1e6", "warm"})
    ->ArgsProduct({{1, 5, 10, 29}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// A working directory with ".silent" for the whole run.
struct SilentDirectory {
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path directory;
  SilentDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_solver_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory = pattern;
    std::filesystem::current_path(directory);
    std::ofstream(".silent") << "";
  }
  ~SilentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(directory, ignored);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const SilentDirectory silent;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
