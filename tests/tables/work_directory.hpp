#pragma once
// A scratch working directory with output/ in it, in which a table writer
// runs as a subprocess, as a user runs it.
#include <filesystem>
#include <string>

#include "program_run.hpp"

namespace tables_test {

using test_support::RunResult;

class WorkDirectory {
 public:
  WorkDirectory();  // creates output/ in a fresh scratch directory

  const std::filesystem::path& root() const { return scratch_.path(); }
  std::filesystem::path path(const std::string& relative) const { return root() / relative; }

  void write(const std::string& relative, const std::string& content) const;
  std::string read(const std::string& relative) const;
  // Also true for a dangling link.
  bool exists(const std::string& relative) const;
  // Copies every file of `directory` into output/.
  void copy_into_output(const std::filesystem::path& directory) const;

  RunResult run(const std::filesystem::path& executable) const;

 private:
  test_support::ScratchDir scratch_;
};

// A program that failed as a failure must end: a non-zero exit status of its
// own, not a signal (run_in reports those as 128 + the signal number).
inline bool ended_with_failure_status(const RunResult& run) {
  return run.status > 0 && run.status < 128;
}

}  // namespace tables_test
