// The fitting program run as a whole, on the bundled survey table and on
// tables made to fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "model.hpp"
#include "program_run.hpp"
#include "sort/dsort.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::run_in;
using test_support::RunResult;
using test_support::ScratchDir;
using test_support::write_file;

// The order is relied on below: index d picks the column survey.y[d] and the block of ten lines
// for that disease in outliers.txt.
const char* const kDiseases[] = {"measles", "mumps", "rubella"};

// getline drops the line ends and adds no empty line after a final one, so "9\n10\n" gives two
// lines and an empty text gives none. The size checks below count on this.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string bundled_table() { return read_file(SURVEY_TABLE); }

// A working directory holding output/seropositives.txt.
struct WorkDir {
  // The member dir is constructed before this body runs, although it is declared last, so output()
  // is already valid here. The directory has to be created before the table can be written into
  // it.
  explicit WorkDir(const std::string& table) {
    fs::create_directory(output());
    write_file(output() / "seropositives.txt", table);
    write_file(dir.path() / ".silent", "");
  }
  fs::path output() const { return dir.path() / "output"; }
  // The scratch directory is passed as the place to run in, so the program's relative path
  // output/seropositives.txt leads to the table written by the constructor.
  RunResult run() const { return run_in(SEROPOSITIVES_EXE, dir.path()); }
  std::string file(const std::string& name) const { return read_file(output() / name); }
  bool has(const std::string& name) const { return fs::exists(output() / name); }
  ScratchDir dir;
};

// Sample i, counted from 0, has its first column in t[i] and its value for disease d in y[d][i].
// The two sides stay parallel because parse_survey appends to both for each row.
struct Survey {
  std::vector<double> t;
  std::vector<std::vector<double>> y;  // per disease
};

// The first number is the row count, then each row has five numbers. The row "1 0.2 0.1 0.1 0"
// gives t = 1 and 0.2, 0.1, 0.1 for the three diseases.
Survey parse_survey(const std::string& table) {
  std::istringstream in(table);
  int n = 0;
  in >> n;
  Survey s;
  s.y.resize(3);
  for (int i = 0; i < n; ++i) {
    // The fifth number is stored nowhere, but it has to be read or the next row would start one
    // value too early.
    double v[5];
    for (double& x : v) in >> x;
    s.t.push_back(v[0]);
    for (int d = 0; d < 3; ++d) s.y[d].push_back(v[d + 1]);
  }
  return s;
}

// One full run on the bundled table, shared by the tests that read it.
class BundledRun : public testing::Test {
 protected:
  // googletest calls this once before the first test of the suite and builds a new fixture object
  // per test, which is why the directory and the result are static. The stale files have to be in
  // place before the run starts.
  static void SetUpTestSuite() {
    work_ = new WorkDir(bundled_table());
    // Longer content from an earlier run must disappear.
    std::string old;
    // Fifty lines of 11 characters make 550, more than the 390 of a solutions file with ten lines
    // of 39. A file overwritten without being cut would keep a tail and fail the line counts.
    for (int i = 0; i < 50; ++i) old += "stale line\n";
    for (const char* d : kDiseases) {
      for (const char* kind : {"solutions", "fobj", "iterations"}) {
        write_file(work_->output() / (std::string(kind) + "_mixed_" + d + ".txt"), old);
      }
    }
    write_file(work_->output() / "outliers.txt", old);
    result_ = new RunResult(work_->run());
  }
  static void TearDownTestSuite() {
    delete result_;
    delete work_;
  }
  static WorkDir* work_;
  static RunResult* result_;
};
WorkDir* BundledRun::work_ = nullptr;
RunResult* BundledRun::result_ = nullptr;

TEST_F(BundledRun, EndsWithStatusZeroAndNothingOnStandardError) {
  EXPECT_EQ(result_->status, 0) << result_->err;
  EXPECT_EQ(result_->err, "");
}

TEST_F(BundledRun, ResultFilesHaveTheirLinesAndFormats) {
  // Each number takes 12 characters and one blank separates them, so number k starts at column 13
  // * k. The pattern has no place for a sign, so a negative parameter does not match.
  const std::regex solution(R"(\d\.\d{6}E[-+]\d\d \d\.\d{6}E[-+]\d\d \d\.\d{6}E[-+]\d\d)");
  for (const char* d : kDiseases) {
    SCOPED_TRACE(d);
    const auto solutions = lines_of(work_->file(std::string("solutions_mixed_") + d + ".txt"));
    const auto fobj = lines_of(work_->file(std::string("fobj_mixed_") + d + ".txt"));
    const auto iterations = lines_of(work_->file(std::string("iterations_mixed_") + d + ".txt"));
    // The sizes are asserted, not just expected, because the loop below indexes all three vectors
    // up to 9.
    ASSERT_EQ(solutions.size(), 10u);
    ASSERT_EQ(fobj.size(), 10u);
    ASSERT_EQ(iterations.size(), 10u);
    for (int l = 0; l < 10; ++l) {
      EXPECT_TRUE(std::regex_match(solutions[l], solution)) << solutions[l];
      EXPECT_EQ(fobj[l][0], ' ');
      char* end = nullptr;
      std::strtod(fobj[l].c_str(), &end);
      // strtod stops at the first character it cannot use, so reaching the terminator shows that
      // the whole line is one number.
      EXPECT_EQ(*end, '\0') << fobj[l];
      EXPECT_TRUE(std::regex_match(iterations[l], std::regex(R"( \d+)"))) << iterations[l];
      const int iters = std::stoi(iterations[l]);
      EXPECT_GE(iters, 1);
      EXPECT_LE(iters, 10000);
    }
  }
  // These are the smallest and the largest number of outliers fitted, right-aligned in two
  // columns.
  EXPECT_EQ(work_->file("num_mixed_test.txt"), " 1\n10\n");
  const auto summary = lines_of(work_->file("solutions_ovo.txt"));
  ASSERT_EQ(summary.size(), 3u);
  const auto last_rubella = lines_of(work_->file("solutions_mixed_rubella.txt")).back();
  // Line k of the summary repeats parameter k of the last rubella fit, the one with 10 outliers,
  // followed by two zero columns. For k = 2 the text is taken from columns 26 to 37.
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(std::regex_match(summary[k], solution));
    EXPECT_EQ(summary[k].substr(0, 12), last_rubella.substr(13 * k, 12));
    EXPECT_EQ(summary[k].substr(12), " 0.000000E+00 0.000000E+00");
  }
  const auto outliers = lines_of(work_->file("outliers.txt"));
  // One line for the number of outliers and ten samples for each of the three diseases make 31.
  ASSERT_EQ(outliers.size(), 31u);
  EXPECT_EQ(outliers[0], "10");
  for (std::size_t i = 1; i < outliers.size(); ++i) {
    // Sample numbers are right-aligned in two columns, so 7 is written with a leading blank, and
    // the pattern accepts 1 to 29.
    EXPECT_TRUE(std::regex_match(outliers[i], std::regex(R"( [1-9]|[12]\d)"))) << outliers[i];
  }
}

// At the written parameters the written order value is the q-th smallest
// error, and the outlier lists of the fits with 10 outliers hold the
// samples with the largest errors.
TEST_F(BundledRun, WrittenResultsAgreeWithTheErrorsAtTheWrittenPoint) {
  const Survey survey = parse_survey(bundled_table());
  const int samples = static_cast<int>(survey.t.size());
  const auto outliers = lines_of(work_->file("outliers.txt"));
  for (int d = 0; d < 3; ++d) {
    const auto solutions =
        lines_of(work_->file(std::string("solutions_mixed_") + kDiseases[d] + ".txt"));
    const auto fobj = lines_of(work_->file(std::string("fobj_mixed_") + kDiseases[d] + ".txt"));
    for (int l = 0; l < 10; ++l) {
      SCOPED_TRACE(testing::Message() << kDiseases[d] << " with " << l + 1 << " outliers");
      std::istringstream in(solutions[l]);
      double x[3];
      in >> x[0] >> x[1] >> x[2];
      std::vector<double> errors(samples), ids(samples);
      for (int i = 1; i <= samples; ++i) {
        // fi counts samples from 1 while the vectors count from 0, hence the shift when the error
        // is stored.
        errors[i - 1] = fitting::fi(x, i, 4, survey.t.data(), survey.y[d].data(), samples);
        ids[i - 1] = i;
      }
      // The errors are sorted in increasing order and ids is carried along, so ids[k] still names
      // the sample that errors[k] belongs to.
      fitting::dsort(errors.data(), ids.data(), samples, 2);
      // Line l belongs to the fit with l + 1 outliers, which leaves the remaining samples in the
      // fit. With 11 samples the last line gives q = 1, the smallest error.
      const int q = samples - (l + 1);
      const double fovo = std::strtod(fobj[l].c_str(), nullptr);
      // Seven significant digits of the parameters bound the agreement.
      EXPECT_NEAR(errors[q - 1], fovo, 1e-5 * fovo + 1e-12);
      // outliers.txt lists samples only for the fits with 10 outliers, so only the last line of
      // each disease can be compared with it.
      if (l == 9) {
        // Sorting lost the sample order, and ids restores it. Entry 0 stays unused because sample
        // numbers start at 1.
        std::vector<double> error_of(samples + 1);
        for (int k = 0; k < samples; ++k) error_of[static_cast<int>(ids[k])] = errors[k];
        double smallest_outlier = INFINITY;
        std::vector<bool> is_outlier(samples + 1, false);
        for (int k = 0; k < 10; ++k) {
          const int sample = std::stoi(outliers[1 + 10 * d + k]);
          is_outlier[sample] = true;
          smallest_outlier = std::min(smallest_outlier, error_of[sample]);
        }
        for (int i = 1; i <= samples; ++i) {
          if (!is_outlier[i]) {
            // The parameters were rounded when written, so two nearly equal errors can change
            // places. The small margin allows for that without accepting a clearly larger error
            // outside the list.
            EXPECT_LE(error_of[i], smallest_outlier * (1 + 1e-4) + 1e-12) << i;
          }
        }
      }
    }
  }
}

TEST_F(BundledRun, EveryFitEndsStationaryOrAtTheIterationLimit) {
  const auto out = lines_of(result_->out);
  std::string rule(78, '-');  // a blank and 77 dashes
  rule[0] = ' ';
  int fits = 0;
  for (std::size_t i = 1; i < out.size(); ++i) {
    // A closing rule follows the last row of a table (never row 0 or the header).
    if (out[i] != rule || out[i - 1] == rule || out[i - 1].find("Iterations") != std::string::npos)
      continue;
    if (i + 1 < out.size() && out[i + 1].rfind(" OVO function evaluations:", 0) != 0) continue;
    std::istringstream row(out[i - 1]);
    int iter = 0, iter_sub = 0;
    double objective = 0, terminate = 0;
    row >> iter >> iter_sub >> objective >> terminate;
    EXPECT_TRUE(terminate <= 1e-4 || iter == 10000) << out[i - 1];
    ++fits;
  }
  EXPECT_EQ(fits, 30);
  EXPECT_NE(result_->out.find(" OVO Algorithm for Measles"), std::string::npos);
  EXPECT_NE(result_->out.find(" Number of outliers:  3"), std::string::npos);
  EXPECT_TRUE(std::regex_search(result_->out, std::regex(R"(\nExecution time:   (\d\.\d\d|\*{4})\n)")));
}

// Failures before the fits: a message naming the file, a non-zero status,
// and no result file.
struct BadInput {
  // It becomes the last part of the test's name, so it must be unique and made of letters, digits
  // and underscores.
  const char* name;
  std::string table;       // content of output/seropositives.txt; "-" for none
  const char* message;     // part of the message on standard error
};

class BadSurvey : public testing::TestWithParam<BadInput> {};

// The constructor first writes an empty table, which is then removed or replaced according to the
// case. Afterwards the survey table must be the only entry in output.
TEST_P(BadSurvey, EndsBeforeAnyResultFile) {
  const BadInput& c = GetParam();
  WorkDir work("");
  if (std::string(c.table) == "-") fs::remove(work.output() / "seropositives.txt");
  else write_file(work.output() / "seropositives.txt", c.table);
  const RunResult r = work.run();
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("output/seropositives.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(work.output() / "seropositives.txt"));  // created empty when missing
  for (const auto& entry : fs::directory_iterator(work.output())) {
    EXPECT_EQ(entry.path().filename(), "seropositives.txt");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BadSurvey,
    testing::Values(BadInput{"missing", "-", "end of file"},
                    BadInput{"empty", "", "end of file"},
                    BadInput{"count_not_integer", "29.0\n", "line 1"},
                    BadInput{"count_not_a_number", "many\n", "line 1"},
                    BadInput{"value_not_a_number", "11\n1 0.2 0.1 0.1 0\n2 0.3 x 0.2 0\n",
                             "line 3"},
                    BadInput{"fewer_rows", "11\n1 0.2 0.1 0.1 0\n2 0.3 0.1 0.2 0\n",
                             "output/seropositives.txt: row 3 of 11 is missing (end of file at line 4)"},
                    BadInput{"last_row_short", "2\n1 0.2 0.1 0.1 0\n2 0.3 0.1 0.2\n",
                             "output/seropositives.txt: row 2 of 2 has 4 of 5 numbers (end of file at line 4)"},
                    BadInput{"huge_count", "2147483647\n1 0.2 0.1 0.1 0\n", "too large"}),
    [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// The program reports the path it could not open and does not create the directory itself.
TEST(SeropositivesRun, MissingOutputDirectory) {
  ScratchDir dir;
  const RunResult r = run_in(SEROPOSITIVES_EXE, dir.path());
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("output/seropositives.txt"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() / "output"));
}

std::string first_rows(int rows) {
  const auto lines = lines_of(bundled_table());
  std::string table = std::to_string(rows) + "\n";
  for (int i = 1; i <= rows; ++i) table += lines[i] + "\n";
  return table;
}

// A survey count that cannot give every fit: the fits that can run write
// their lines, the first that cannot ends the run with one message line
// naming the survey table and its count. Counts near -2^31 take no signed
// overflow on the way (the sanitizer build would stop at one).
struct CountCase {
  const char* name;
  std::string table;
  int fits_written;        // measles lines before the failure
  bool sort_message;       // the sort reports a count below 1 first
  std::string message;     // the whole of standard error
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class CountWithoutFit : public testing::TestWithParam<CountCase> {};

TEST_P(CountWithoutFit, EndsNamingTheTableAndTheCount) {
  const CountCase& c = GetParam();
  WorkDir work(c.table);
  const RunResult r = work.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "seropositives: output/seropositives.txt: " + c.message +
                       ": every fit needs more survey rows than outliers, at least 11\n");
  const std::string sort_message = " The number of values to be sorted is not positive.\n";
  EXPECT_EQ(r.out.find(sort_message) != std::string::npos, c.sort_message) << r.out;
  if (c.sort_message) {
    EXPECT_TRUE(r.out.ends_with(" Number of outliers:  1\n" + sort_message)) << r.out;
  }
  if (c.fits_written == 0) {
    EXPECT_FALSE(work.has("fobj_mixed_measles.txt"));
  } else {
    EXPECT_EQ(lines_of(work.file("fobj_mixed_measles.txt")).size(), static_cast<std::size_t>(c.fits_written));
    EXPECT_EQ(lines_of(work.file("iterations_mixed_measles.txt")).size(), static_cast<std::size_t>(c.fits_written));
    EXPECT_EQ(lines_of(work.file("solutions_mixed_measles.txt")).size(), static_cast<std::size_t>(c.fits_written));
  }
  for (const char* absent : {"num_mixed_test.txt", "solutions_ovo.txt", "outliers.txt", "fobj_mixed_mumps.txt"}) {
    EXPECT_FALSE(work.has(absent)) << absent;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CountWithoutFit,
    testing::Values(
        CountCase{"zero", "0\n", 0, true, "survey count 0 cannot give a fit with 1 outlier"},
        CountCase{"minus_one", "-1\n", 0, true, "survey count -1 cannot give a fit with 1 outlier"},
        CountCase{"most_negative", "-2147483648\n", 0, true,
                  "survey count -2147483648 cannot give a fit with 1 outlier"},
        CountCase{"one", first_rows(1), 0, false, "survey count 1 cannot give a fit with 1 outlier"},
        CountCase{"ten", first_rows(10), 9, false, "survey count 10 cannot give a fit with 10 outliers"}),
    [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// Eleven is the smallest count that completes, because the fit with 10 outliers still keeps q = 1
// sample.
TEST(SeropositivesRun, ElevenRowsRunEveryFit) {
  WorkDir work(first_rows(11));
  const RunResult r = work.run();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_of(work.file("fobj_mixed_rubella.txt")).size(), 10u);
  EXPECT_EQ(lines_of(work.file("outliers.txt")).size(), 31u);
}

// A result file that cannot be written ends the run with its name, also the
// iteration files that stay open to the end and the summary files.
TEST(SeropositivesRun, UnwritableResultFiles) {
  for (const char* name : {"fobj_mixed_measles.txt", "iterations_mixed_rubella.txt",
                           "num_mixed_test.txt", "outliers.txt"}) {
    // The two variants fail at different moments: /dev/full can be opened but refuses the data
    // with "no space left", while a directory of that name already makes the opening fail.
    for (const bool full : {true, false}) {
      SCOPED_TRACE(testing::Message() << name << (full ? " on /dev/full" : " as a directory"));
      // Eleven rows are enough to get past all fits, which the names written after them need.
      WorkDir work(first_rows(11));
      if (full) fs::create_symlink("/dev/full", work.output() / name);
      else fs::create_directory(work.output() / name);
      const RunResult r = work.run();
      EXPECT_NE(r.status, 0);
      EXPECT_NE(r.err.find(std::string("output/") + name), std::string::npos) << r.err;
    }
  }
}

}  // namespace

namespace {

std::vector<std::string> output_listing(const WorkDir& work) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(work.output())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Without its standard output the run would lose the iteration tables, and
// the first result file opened would take them: it does not start.
TEST(SeropositivesRun, ClosedStandardOutputEndsBeforeAnyFile) {
  WorkDir work(first_rows(11));
  test_support::RunOptions closed;
  closed.close_output = true;
  const RunResult r = run_in(SEROPOSITIVES_EXE, work.dir.path(), closed);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "seropositives: standard output is closed: it must take the progress of the run; "
            "no file was read or written\n");
  EXPECT_EQ(output_listing(work), std::vector<std::string>{"seropositives.txt"});
  closed.close_error = true;
  EXPECT_EQ(run_in(SEROPOSITIVES_EXE, work.dir.path(), closed).status, 1);
  EXPECT_EQ(output_listing(work), std::vector<std::string>{"seropositives.txt"});
}

// Closed standard input or error: held on /dev/null, the run writes the same
// files as one with every descriptor open.
TEST(SeropositivesRun, ClosedInputOrErrorLeavesTheResultsAlone) {
  WorkDir reference(first_rows(11));
  ASSERT_EQ(reference.run().status, 0);
  for (const bool input : {true, false}) {
    SCOPED_TRACE(input ? "standard input closed" : "standard error closed");
    WorkDir work(first_rows(11));
    test_support::RunOptions closed;
    closed.close_input = input;
    closed.close_error = !input;
    const RunResult r = run_in(SEROPOSITIVES_EXE, work.dir.path(), closed);
    EXPECT_EQ(r.status, 0);
    const auto names = output_listing(work);
    EXPECT_EQ(names, output_listing(reference));
    for (const std::string& name : names) {
      if (name != "seropositives.txt") {
        EXPECT_EQ(work.file(name), reference.file(name)) << name;
      }
    }
  }
}

// Memory that runs out, while the rows are read or after: the line on
// standard output, one message on standard error, status 1. A limit on the
// address space cannot be set under AddressSanitizer, which reserves
// terabytes of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

TEST(SeropositivesRun, AllocationFailureIsReportedOnStandardError) {
  if (!kAddressSpaceCanBeLimited) GTEST_SKIP() << "address space limits do not work with AddressSanitizer";
  std::string table = "100000\n";
  for (int i = 0; i < 100000; ++i) table += std::to_string(i % 60) + " 0.5 0.4 0.3 0\n";
  WorkDir work(table);
  struct {
    long limit_kib;
    const char* message;  // after "seropositives: out of memory for "
  } const cases[] = {
      {8000, "row "},             // the survey table grows past it
      {12000, ""},                // the limit of the report: wherever it runs out
      {16000, "the outlier record of 3000000 entries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ulimit -v " << c.limit_kib);
    test_support::RunOptions limited;
    limited.address_space_kib = c.limit_kib;
    const RunResult r = run_in(SEROPOSITIVES_EXE, work.dir.path(), limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.ends_with(" Allocation error in main program\n")) << r.out;
    const std::string prefix = std::string("seropositives: out of memory for ") + c.message;
    EXPECT_TRUE(r.err.starts_with(prefix)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(output_listing(work), std::vector<std::string>{"seropositives.txt"});
  }
}

}  // namespace
