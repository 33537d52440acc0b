#include "working_directory.hpp"

#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace solver_test {

ScopedWorkingDirectory::ScopedWorkingDirectory(bool silent)
    : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "solver_test_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  std::filesystem::current_path(directory_);
  if (silent) std::ofstream(".silent") << "";
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace solver_test
