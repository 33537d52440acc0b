#include "mixed_test.hpp"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>

#include "ovo_algorithm.hpp"
#include "disease.hpp"
#include "survey_table.hpp"
#include "textio/fatal_error.hpp"
#include "textio/fields.hpp"
#include "textio/free_format.hpp"
#include "textio/output_file.hpp"
#include "textio/standard_output.hpp"

namespace fitting {

namespace {

// Processor time of the whole process, not elapsed time.
double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::string result_path(std::string_view kind, std::string_view disease) {
  return "output/" + std::string(kind) + "_mixed_" + std::string(disease) + ".txt";
}

// The disease's block of the outlier record for a fit with noutliers,
// clipped to the record: the fit itself rejects a block too small for its
// outliers, after the checks that come first (the order index).
std::span<int> outlier_block(MainRecord& record, std::size_t disease, int out_sup, int noutliers) {
  const std::size_t size = record.outliers.size();
  // With out_sup 10, the third disease (index 2) and 4 outliers, the block is entries 20 to 23.
  // Both minimums keep the span inside the record.
  const std::size_t start = std::min(size, disease * static_cast<std::size_t>(out_sup));
  const std::size_t count = std::min(size - start, static_cast<std::size_t>(std::max(0, noutliers)));
  return std::span<int>(record.outliers).subspan(start, count);
}

// q = samples - noutliers, which leaves 32 bits for a survey count near
// -2^31. Every q below 1 fails alike in the fit, so 0 stands for all of them.
int order_index(int samples, int noutliers) {
  const std::int64_t q = std::int64_t{samples} - noutliers;
  return q < 1 ? 0 : static_cast<int>(q);
}

// The fit, with a fit that keeps no sample reported as what it is: a survey
// count too small for the outlier range. The fit has printed what it prints
// before it finds that out (the sort's message for a count below 1).
FitResult run_fit(int noutliers, std::size_t d, int out_sup, const OvoSettings& settings,
                  MainRecord& record) {
  const int samples = record.samples;
  try {
    return ovo_algorithm(order_index(samples, noutliers), noutliers, record.t, record.y, samples,
                         record.n, settings, outlier_block(record, d, out_sup, noutliers), record.fit,
                         record.solver);
  } catch (const OrderIndexError&) {
    throw textio::FatalError(std::string(kSurveyPath) + ": survey count " + std::to_string(samples) +
                             " cannot give a fit with " + std::to_string(noutliers) +
                             (noutliers == 1 ? " outlier" : " outliers") +
                             ": every fit needs more survey rows than outliers, at least " +
                             std::to_string(out_sup + std::int64_t{1}));
  }
}

}  // namespace

void mixed_test(int out_inf, int out_sup, MainRecord& record) {
  const int samples = record.samples;
  const OvoSettings settings{kDelta, kSigmin, kGamma};
  textio::OutputFile solution_files[3];
  textio::OutputFile fobj_files[3];

  for (std::size_t d = 0; d < kDiseases.size(); ++d) {
    const Disease& disease = kDiseases[d];
    textio::print_line("");
    textio::print_line(textio::FreeLine().text(disease.title).str());
    for (int i = 0; i < samples; ++i) {
      record.y[i] = record.data[static_cast<std::size_t>(i) * kSurveyColumns + disease.column - 1];
    }

    for (int noutliers = out_inf; noutliers <= out_sup; ++noutliers) {
      const double start = cpu_seconds();
      textio::print_line("");
      textio::print_line(textio::blanks(1) + textio::format_a("Number of outliers: ", 20) +
                         textio::format_i(noutliers, 2));
      for (int j = 0; j < 3; ++j) record.fit.xk[j] = disease.starting_point[j];

      const FitResult fit = run_fit(noutliers, d, out_sup, settings, record);
      const double finish = cpu_seconds();

      textio::print_line(
          textio::FreeLine().text("OVO function evaluations: ").integer(fit.n_eval).str());
      textio::print_line(textio::format_a("Execution time: ", 16) + textio::blanks(2) +
                         textio::format_f(finish - start, 4, 2));

      if (noutliers == out_inf) {
        solution_files[d] = textio::OutputFile(result_path("solutions", disease.name));
        fobj_files[d] = textio::OutputFile(result_path("fobj", disease.name));
        record.iteration_files[d] = textio::OutputFile(result_path("iterations", disease.name));
      }
      const std::vector<double>& p = record.fit.xtrial;
      solution_files[d].write_line(textio::format_es(p[0], 12, 6) + textio::blanks(1) +
                                   textio::format_es(p[1], 12, 6) + textio::blanks(1) +
                                   textio::format_es(p[2], 12, 6));
      fobj_files[d].write_line(textio::FreeLine().real(fit.fovo).str());
      record.iteration_files[d].write_line(textio::FreeLine().integer(fit.iterations).str());
    }
  }

  textio::OutputFile range_file("output/num_mixed_test.txt");
  range_file.write_line(textio::format_i(out_inf, 2));
  range_file.write_line(textio::format_i(out_sup, 2));

  for (auto& file : solution_files) file.close();
  for (auto& file : fobj_files) file.close();
  range_file.close();
}

}  // namespace fitting
