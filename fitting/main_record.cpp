/*
 * Sizes the run's arrays from the survey count, copies the ages out of the row-major survey table
 * and zeroes the outlier record. The count and the table must already be in the record, and
 * create_arrays has to run before set_ages, which writes into t by index.
 */
#include "main_record.hpp"

#include <new>
#include <string>

#include "textio/program.hpp"

namespace fitting {

namespace {

// A negative count becomes 0; cast directly it would wrap to a huge size.
std::size_t row_count(const MainRecord& r) {
  return r.samples > 0 ? static_cast<std::size_t>(r.samples) : 0;
}

}  // namespace

void create_arrays(MainRecord& r) {
  const std::size_t samples = row_count(r);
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
    textio::allocation_error_exit("out of memory for the arrays of " + std::to_string(samples) +
                                  " survey rows");
  }
}

void set_ages(MainRecord& r) {
  for (std::size_t i = 0; i < row_count(r); ++i) r.t[i] = r.data[i * kSurveyColumns];
}

void create_outlier_record(MainRecord& r) {
  // With 30 rows and 1 to 10 outliers this is 3 * 30 * 10 = 900 entries.
  const std::size_t entries = 3 * row_count(r) * static_cast<std::size_t>(r.sup - r.inf + 1);
  try {
    r.outliers.assign(entries, 0);
  } catch (const std::bad_alloc&) {
    textio::allocation_error_exit("out of memory for the outlier record of " + std::to_string(entries) +
                                  " entries");
  }
}

}  // namespace fitting
