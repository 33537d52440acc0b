#pragma once
// A fresh temporary working directory for the duration of a test, with or
// without a ".silent" file in it; the previous working directory comes back
// at the end.
#include <filesystem>

#include "program_run.hpp"

namespace solver_test {

class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(bool silent);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
  test_support::ScratchDir directory_;
};

}  // namespace solver_test
