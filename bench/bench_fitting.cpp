// The whole mixed test on the bundled survey table, and one fit, with the
// solver's report off and standard output sent to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "main_record.hpp"
#include "mixed_test.hpp"
#include "ovo_algorithm.hpp"
#include "survey_table.hpp"

namespace {

namespace fs = std::filesystem;

// A scratch working directory with output/, the bundled table and .silent;
// standard output goes to /dev/null while it exists.
class BenchDir {
 public:
  // The fitting code names its files relative to the working directory, so the whole process moves
  // into the new directory. mkdtemp fills in the X characters in place, hence the writable string.
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "sero-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    fs::create_directory(path_ / "output");
    fs::copy_file(SURVEY_TABLE, path_ / "output" / "seropositives.txt");
    std::FILE* silent = std::fopen((path_ / ".silent").c_str(), "w");
    std::fclose(silent);
    old_cwd_ = fs::current_path();
    fs::current_path(path_);
    // Text still buffered must leave before descriptor 1 is redirected, or it would end up in
    // /dev/null.
    std::fflush(stdout);
    saved_stdout_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~BenchDir() {
    // The reverse order matters here too: flush while descriptor 1 still points at /dev/null, then
    // restore it.
    std::fflush(stdout);
    dup2(saved_stdout_, 1);
    close(saved_stdout_);
    // Leave the scratch directory before deleting it, so the process keeps a valid working
    // directory.
    fs::current_path(old_cwd_);
    fs::remove_all(path_);
  }

 private:
  fs::path path_, old_cwd_;
  int saved_stdout_ = -1;
};

// The main program's set-up, without the fits.
void prepare(fitting::MainRecord& r) {
  // The table comes first because its row count sizes the arrays and the outlier record. n, inf
  // and sup keep their defaults of 4, 1 and 10.
  fitting::read_survey_table(fitting::kSurveyPath, r);
  fitting::create_arrays(r);
  fitting::fix_solver_settings(r.solver, r.n);
  fitting::set_ages(r);
  fitting::create_outlier_record(r);
}

void BM_MixedTest(benchmark::State& state) {
  BenchDir dir;
  fitting::MainRecord record;
  prepare(record);
  for (auto _ : state) {
    fitting::mixed_test(1, 10, record);
    // mixed_test closes its other files itself but leaves these three open for the caller.
    for (auto& file : record.iteration_files) file.close();
  }
}
BENCHMARK(BM_MixedTest)->Unit(benchmark::kMillisecond);

void BM_OneFitMeaslesThreeOutliers(benchmark::State& state) {
  BenchDir dir;
  fitting::MainRecord record;
  prepare(record);
  for (std::size_t i = 0; i < record.y.size(); ++i) {
    // Offset 1 in a row is measles, since offset 0 holds the age.
    record.y[i] = record.data[i * fitting::kSurveyColumns + 1];
  }
  std::vector<int> outliers(3);
  for (auto _ : state) {
    // A fit leaves its last point in xk, so each pass must set the starting point again.
    record.fit.xk = {0.197, 0.287, 0.021};
    const auto r = fitting::ovo_algorithm(record.samples - 3, 3, record.t, record.y,
                                          record.samples, record.n,
                                          {fitting::kDelta, fitting::kSigmin, fitting::kGamma},
                                          outliers, record.fit, record.solver);
    benchmark::DoNotOptimize(r.fovo);
    // n_eval also counts the evaluation at the starting point; each further one follows one
    // subproblem solve.
    state.counters["subproblems"] = r.n_eval - 1;
  }
}
BENCHMARK(BM_OneFitMeaslesThreeOutliers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
