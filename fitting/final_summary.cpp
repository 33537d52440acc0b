/*
 * Writes the final parameters and the outlier record as fixed-width text, checking the record's
 * length before creating either output file.
 */
#include "final_summary.hpp"

#include <string>

#include "textio/fatal_error.hpp"
#include "textio/fields.hpp"
#include "textio/output_file.hpp"

namespace fitting {

void export_summary(std::span<const double> xsol, std::span<const int> outliers, int noutliers) {
  // A negative count exports no entries, and a count of 10 needs 30, ten for each of three
  // diseases.
  const std::size_t entries = 3 * static_cast<std::size_t>(noutliers < 0 ? 0 : noutliers);
  if (entries > outliers.size()) {
    throw textio::FatalError("outlier record holds " + std::to_string(outliers.size()) +
                             " entries, fewer than the " + std::to_string(entries) + " to export");
  }

  textio::OutputFile solutions("output/solutions_ovo.txt");
  for (std::size_t k = 0; k < 3; ++k) {
    // Only the first column of the 3 x 3 table carries values.
    solutions.write_line(textio::format_es(xsol[k], 12, 6) + textio::blanks(1) +
                         textio::format_es(0.0, 12, 6) + textio::blanks(1) +
                         textio::format_es(0.0, 12, 6));
  }
  solutions.close();

  textio::OutputFile list("output/outliers.txt");
  list.write_line(textio::format_i(noutliers, 2));
  // The entries follow one another without separators; with noutliers 10, entries 0 to 9, 10 to 19
  // and 20 to 29 are the three blocks.
  for (std::size_t i = 0; i < entries; ++i) list.write_line(textio::format_i(outliers[i], 2));
  list.close();
}

}  // namespace fitting
