// seropositives: robust OVO fits of the seropositivity age model to the
// survey table output/seropositives.txt, for measles, mumps and rubella and
// 1 to 10 outliers; result files under output/.
#include "final_summary.hpp"
#include "main_record.hpp"
#include "mixed_test.hpp"
#include "survey_table.hpp"
#include "textio/program.hpp"

namespace {

void run(fitting::MainRecord& r) {
  fitting::read_survey_table(fitting::kSurveyPath, r);
  r.n = 4;
  fitting::create_arrays(r);
  fitting::fix_solver_settings(r.solver, r.n);
  fitting::set_ages(r);
  r.inf = 1;
  r.sup = 10;
  fitting::create_outlier_record(r);
  fitting::mixed_test(r.inf, r.sup, r);
  fitting::export_summary(r.fit.xtrial, r.outliers, r.sup);
  for (auto& file : r.iteration_files) file.close();
}

}  // namespace

int main() {
  // Standard output carries the iteration tables; the record lives inside
  // the frame, so every result file is closed before output/ is unlocked.
  return textio::run_program("seropositives", textio::StandardOutput::kResults, [] {
    fitting::MainRecord record;
    run(record);
  });
}
