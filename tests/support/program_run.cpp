/*
 * Runs a program in a child process with its standard descriptors redirected, and collects its
 * exit status and output. run_in sends output to files in cwd, waits, then reads and removes them;
 * BlockedRun leaves standard output in a pipe, so the child can stall until finish() drains it.
 * Both children set up their descriptors first and call exec_in last. A set-up step that fails
 * there ends the child with status 127, which the parent reports like any other status, while a
 * failed fork or wait throws in the parent.
 */
#include "program_run.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace test_support {

namespace {

// In the child: puts `path` (opened with `flags`) on descriptor `fd`, or
// closes `fd` when `closed`. False on failure.
bool set_descriptor(int fd, bool closed, const char* path, int flags) {
  // EBADF means the descriptor was closed already, which is the state asked for.
  if (closed) return ::close(fd) == 0 || errno == EBADF;
  const int opened = ::open(path, flags, 0644);
  if (opened < 0) return false;
  // open gives the lowest free descriptor, which can be fd itself; going on to the close below
  // would then undo the redirection.
  if (opened == fd) return true;
  const bool moved = ::dup2(opened, fd) == fd;
  ::close(opened);
  return moved;
}

// The directory changes first, so a relative executable path is resolved from cwd. execl returns
// only on failure, and _exit leaves without flushing the stdio buffers copied from the parent,
// which would print their content twice.
[[noreturn]] void exec_in(const std::filesystem::path& executable, const std::filesystem::path& cwd) {
  if (::chdir(cwd.c_str()) != 0) _exit(127);
  execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

int exit_status(pid_t pid) {
  int wstatus = 0;
  // A signal handler can interrupt the wait, which is then simply repeated.
  while (waitpid(pid, &wstatus, 0) != pid) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // An exit with 3 gives 3; death by signal 9 gives 128 + 9 = 137.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "sero-test-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so path_ is set only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

RunResult run_in(const std::filesystem::path& executable, const std::filesystem::path& cwd,
                 const RunOptions& options) {
  const std::filesystem::path out_path = cwd / ".run-stdout";
  const std::filesystem::path err_path = cwd / ".run-stderr";
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int file = O_WRONLY | O_CREAT | O_TRUNC;
    // Descriptors set in order 2, 1, 0, so that an opening never lands on a
    // descriptor that is to stay closed.
    if (!set_descriptor(2, options.close_error, err_path.c_str(), file) ||
        !set_descriptor(1, options.close_output, out_path.c_str(), file) ||
        !set_descriptor(0, options.close_input, "/dev/null", O_RDONLY)) {
      _exit(127);
    }
    if (options.address_space_kib > 0) {
      // Set after the fork, the limit binds the child alone and carries over the exec; 1024 KiB
      // becomes 1048576 bytes.
      const rlim_t bytes = static_cast<rlim_t>(options.address_space_kib) * 1024;
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    exec_in(executable, cwd);
  }
  RunResult result;
  result.status = exit_status(pid);
  // The files are read after the exit, when the output is complete. A stream that started closed
  // creates no file: read_file then gives an empty string, and remove accepts a missing file.
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return result;
}

BlockedRun::BlockedRun(const std::filesystem::path& executable, const std::filesystem::path& cwd)
    : err_path_(cwd / ".blocked-stderr") {
  int pipe_ends[2];
  // Close-on-exec drops the child's copies of both ends at the exec; the duplicate on descriptor 1
  // does not inherit the flag and stays open.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The smallest pipe (one page) fills after a few kilobytes of output.
  fcntl(pipe_ends[1], F_SETPIPE_SZ, 4096);
  // The kernel may round the requested size up, so the real capacity is asked for.
  capacity_ = fcntl(pipe_ends[1], F_GETPIPE_SZ);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (dup2(pipe_ends[1], 1) != 1 ||
        !set_descriptor(2, false, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC) ||
        !set_descriptor(0, false, "/dev/null", O_RDONLY)) {
      _exit(127);
    }
    exec_in(executable, cwd);
  }
  ::close(pipe_ends[1]);
  // With the parent's write end closed, finish() can reach end of file once the child's side is
  // gone.
  out_ = pipe_ends[0];
}

BlockedRun::~BlockedRun() {
  // finish() sets pid_ to -1, so a run already collected is not waited for again.
  if (pid_ > 0) {
    try {
      finish();
    } catch (...) {
    }
  }
}

bool BlockedRun::wait_until_blocked(int seconds) const {
  const std::string stat_path = "/proc/" + std::to_string(pid_) + "/stat";
  for (int waited_ms = 0; waited_ms < seconds * 1000; waited_ms += 5) {
    int unread = 0;
    // Both signs are needed: a process may sleep for other reasons, and one that has filled the
    // pipe may still be running.
    if (ioctl(out_, FIONREAD, &unread) == 0 && unread >= capacity_) {
      // The state is the first field after the command name in parentheses.
      const std::string stat = read_file(stat_path);
      // The last ')' is searched for because the name may contain one: in "41 (a)b) S 1" it is at
      // index 7 and the state at 9.
      const std::size_t end = stat.rfind(')');
      if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S') return true;
    }
    usleep(5000);
  }
  return false;
}

// The pipe is drained before the wait; waiting first would hang on a child that is itself stuck at
// a write.
RunResult BlockedRun::finish() {
  RunResult result;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out_);
  out_ = -1;
  // pid_ is cleared before the wait, so the destructor does not try again if exit_status throws.
  result.status = exit_status(std::exchange(pid_, -1));
  result.err = read_file(err_path_);
  std::filesystem::remove(err_path_);
  return result;
}

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace test_support
