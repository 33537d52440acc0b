#include "working_directory.hpp"

#include <fstream>
#include <system_error>

namespace solver_test {

ScopedWorkingDirectory::ScopedWorkingDirectory(bool silent)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory_.path());
  if (silent) std::ofstream(".silent") << "";
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  // Leave the directory before the scratch directory removes it.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace solver_test
