/*
 * Implements the scratch directory by resolving names against root() and leaving file access and
 * process start to test_support.
 */
#include "work_directory.hpp"

#include <stdexcept>

namespace tables_test {

namespace fs = std::filesystem;

WorkDirectory::WorkDirectory() { fs::create_directory(root() / "output"); }

void WorkDirectory::write(const std::string& relative, const std::string& content) const {
  test_support::write_file(path(relative), content);
}

std::string WorkDirectory::read(const std::string& relative) const {
  // Gives a missing output file an error that names it by its relative path.
  if (!fs::exists(path(relative))) throw std::runtime_error("no file " + relative);
  return test_support::read_file(path(relative));
}

bool WorkDirectory::exists(const std::string& relative) const {
  // symlink_status looks at the link itself instead of following it, so a link without a target
  // still counts.
  return fs::exists(fs::symlink_status(path(relative)));
}

void WorkDirectory::copy_into_output(const fs::path& directory) const {
  for (const auto& entry : fs::directory_iterator(directory)) {
    fs::copy_file(entry.path(), root() / "output" / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  }
}

RunResult WorkDirectory::run(const fs::path& executable) const {
  return test_support::run_in(executable, root());
}

}  // namespace tables_test
