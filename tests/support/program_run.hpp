#pragma once
// Running one of the programs as a subprocess in a scratch working directory.
#include <filesystem>
#include <string>

namespace test_support {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1;     // exit status (128 + signal when killed by one)
  std::string out;     // standard output
  std::string err;     // standard error
};

// Runs `executable` with no arguments, in `cwd`, with empty standard input.
RunResult run_in(const std::filesystem::path& executable, const std::filesystem::path& cwd);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

}  // namespace test_support
