#pragma once
// Running one of the programs as a subprocess in a scratch working directory.
#include <sys/types.h>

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

// How the subprocess starts, besides the defaults of run_in.
struct RunOptions {
  bool close_input = false;   // start with descriptor 0 closed
  bool close_output = false;  // start with descriptor 1 closed (nothing captured)
  bool close_error = false;   // start with descriptor 2 closed (nothing captured)
  long address_space_kib = 0;  // a limit on the address space (ulimit -v); 0: none
};

// Runs `executable` with no arguments, in `cwd`, with empty standard input.
RunResult run_in(const std::filesystem::path& executable, const std::filesystem::path& cwd,
                 const RunOptions& options = {});

// A run started in the background whose standard output is a pipe of the
// smallest size that nobody reads until finish(): a program that prints more
// than a few kilobytes stops in the middle of its run, at a write, and stays
// there. Standard error goes to a file.
class BlockedRun {
 public:
  BlockedRun(const std::filesystem::path& executable, const std::filesystem::path& cwd);
  ~BlockedRun();  // finishes the run when finish() was not called
  BlockedRun(const BlockedRun&) = delete;
  BlockedRun& operator=(const BlockedRun&) = delete;

  // Waits until the run is stopped at a write: the pipe is full and the
  // process sleeps. False when that does not happen within `seconds`.
  bool wait_until_blocked(int seconds) const;
  // Reads standard output to its end, waits for the exit and returns all.
  RunResult finish();

 private:
  pid_t pid_ = -1;
  int out_ = -1;  // read end of the standard output pipe
  int capacity_ = 0;  // of the pipe, in bytes
  std::filesystem::path err_path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

}  // namespace test_support
