// Fuzzes the free-format reader as the programs use it: the survey table (an
// integer count, then rows of five reals, then single reals) and the result
// files (single integers and reals, read after one another). A FatalError is
// the expected end for bad input and must name the file and a line; anything
// else (a crash, a sanitizer report, another exception) is a finding.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textio/fatal_error.hpp"
#include "textio/free_format.hpp"
#include "textio/input_file.hpp"

namespace {

constexpr int kMaxRows = 64;   // a huge count must not loop for long
constexpr int kMaxReads = 64;

[[noreturn]] void finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "finding: %s: %s\n", what, detail.c_str());
  std::abort();
}

// The input lives in a memory file, reopened by its /proc path like any file.
const std::string& input_path() {
  static const std::string path = [] {
    const int fd = memfd_create("fuzz_input", 0);
    if (fd < 0) finding("memfd_create failed", std::strerror(errno));
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

void store_input(const std::uint8_t* data, std::size_t size) {
  const int fd = std::atoi(input_path().c_str() + std::strlen("/proc/self/fd/"));
  if (ftruncate(fd, 0) != 0) finding("ftruncate failed", std::strerror(errno));
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) finding("pwrite failed", std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
}

// A read error names the file and a line from 1 to one past the last line
// read.
void check_failure(const textio::FatalError& error, const textio::InputFile& file) {
  const std::string message = error.what();
  const std::string prefix = input_path() + ", line ";
  if (message.compare(0, prefix.size(), prefix) != 0) finding("message does not name the file", message);
  const long line = std::strtol(message.c_str() + prefix.size(), nullptr, 10);
  if (line < 1 || line > file.line_number() + 1) finding("message names a wrong line", message);
}

// Every real read back is written in the shortest form and reads back the
// same.
void check_real(double value) {
  const std::string text = textio::shortest_real(value);
  if (std::isnan(value)) {
    if (text != "NaN") finding("NaN written as", text);
    return;
  }
  const double back = std::strtod(text.c_str(), nullptr);
  if (std::memcmp(&back, &value, sizeof value) != 0) finding("shortest form does not read back", text);
}

void read_survey_table() {
  textio::InputFile file(input_path());
  try {
    const std::int32_t count = file.read_int();
    const int rows = std::clamp<std::int32_t>(count, 0, kMaxRows);
    std::array<double, 5> row{};
    for (int r = 0; r < rows; ++r) {
      file.read_reals(row);
      for (const double value : row) check_real(value);
    }
    for (int k = 0; k < kMaxReads; ++k) check_real(file.read_real());
  } catch (const textio::FatalError& error) {
    check_failure(error, file);
  }
}

// Reads of every kind one after the other, going on after a failure: each
// read starts on a new line whatever the previous one left.
void read_result_files() {
  textio::InputFile file(input_path());
  for (int k = 0; k < kMaxReads; ++k) {
    const long before = file.line_number();
    try {
      switch (k % 3) {
        case 0:
          file.read_int();
          break;
        case 1:
          check_real(file.read_real());
          break;
        default: {
          std::array<double, 2> pair{};
          file.read_reals(pair);
          for (const double value : pair) check_real(value);
        }
      }
      if (file.line_number() <= before) finding("a read did not take a new line", std::to_string(before));
    } catch (const textio::FatalError& error) {
      check_failure(error, file);
      if (std::strstr(error.what(), "end of file") != nullptr) break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  store_input(data, size);
  read_survey_table();
  read_result_files();
  return 0;
}
