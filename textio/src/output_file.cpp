#include "textio/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "textio/fatal_error.hpp"

namespace textio {
namespace {

[[noreturn]] void fail(const char* action, const std::string& path, int error) {
  throw FatalError(std::string("cannot ") + action + " " + path + ": " + std::strerror(error));
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  // No O_TRUNC: a file that is opened but never written keeps its content.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) fail("open", path_, errno);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), written_(other.written_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    written_ = other.written_;
  }
  return *this;
}

void OutputFile::write_line(std::string_view line) {
  if (fd_ < 0) throw FatalError("cannot write " + (path_.empty() ? std::string("a file") : path_) + ": not open");
  if (!written_) {
    // The first line replaces the whole content. Only a regular file can be
    // cut; a device such as /dev/full or a FIFO is written as it is.
    struct stat status {};
    if (::fstat(fd_, &status) != 0) fail("write", path_, errno);
    if (S_ISREG(status.st_mode) && ::ftruncate(fd_, 0) != 0) fail("write", path_, errno);
    written_ = true;
  }
  std::string buffer;
  buffer.reserve(line.size() + 1);
  buffer.append(line);
  buffer += '\n';
  const char* data = buffer.data();
  std::size_t left = buffer.size();
  while (left > 0) {
    const ssize_t done = ::write(fd_, data, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      fail("write", path_, errno);
    }
    if (done == 0) fail("write", path_, EIO);
    data += done;
    left -= static_cast<std::size_t>(done);
  }
}

void OutputFile::close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  // On Linux the descriptor is released even when close reports EINTR.
  if (::close(fd) != 0 && errno != EINTR) fail("close", path_, errno);
}

}  // namespace textio
