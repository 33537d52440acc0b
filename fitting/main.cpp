// seropositives: robust OVO fits of the seropositivity age model to the
// survey table output/seropositives.txt, for measles, mumps and rubella and
// 1 to 10 outliers; result files under output/.
#include <new>

#include "final_summary.hpp"
#include "main_record.hpp"
#include "mixed_test.hpp"
#include "survey_table.hpp"
#include "textio/fatal_error.hpp"
#include "textio/free_format.hpp"
#include "textio/program.hpp"
#include "textio/standard_output.hpp"

namespace {

[[noreturn]] void allocation_error() {
  textio::print_line(textio::FreeLine().text("Allocation error in main program").str());
  throw textio::ProgramExit{textio::kFatalExitStatus};
}

void create_arrays(fitting::MainRecord& r) {
  const std::size_t samples = r.samples > 0 ? static_cast<std::size_t>(r.samples) : 0;
  const std::size_t np = static_cast<std::size_t>(r.n - 1);
  try {
    r.t.assign(samples, 0.0);
    r.y.assign(samples, 0.0);
    r.fit.x.assign(r.n, 0.0);
    r.fit.xk.assign(np, 0.0);
    r.fit.xtrial.assign(np, 0.0);
    r.fit.faux.assign(samples, 0.0);
    r.fit.indices.assign(samples, 0.0);
    r.fit.idelta.assign(samples, 0);
    r.fit.nu_l.assign(np, 0.0);
    r.fit.nu_u.assign(np, 0.0);
    r.fit.opt_cond.assign(np, 0.0);
  } catch (const std::bad_alloc&) {
    allocation_error();
  }
}

void run(fitting::MainRecord& r) {
  fitting::read_survey_table(fitting::kSurveyPath, r);
  r.n = 4;
  create_arrays(r);
  fitting::fix_solver_settings(r.solver, r.n);
  for (int i = 0; i < r.samples; ++i) r.t[i] = r.data[static_cast<std::size_t>(i) * fitting::kSurveyColumns];
  r.inf = 1;
  r.sup = 10;
  try {
    const std::size_t samples = r.samples > 0 ? static_cast<std::size_t>(r.samples) : 0;
    r.outliers.assign(3 * samples * static_cast<std::size_t>(r.sup - r.inf + 1), 0);
  } catch (const std::bad_alloc&) {
    allocation_error();
  }
  fitting::mixed_test(r.inf, r.sup, r);
  fitting::export_summary(r.fit.xtrial, r.outliers, r.sup);
  for (auto& file : r.iteration_files) file.close();
}

}  // namespace

int main() {
  fitting::MainRecord record;
  return textio::run_program("seropositives", [&record] { run(record); });
}
