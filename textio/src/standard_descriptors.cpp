#include "textio/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "textio/fatal_error.hpp"

namespace textio {
namespace {

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Puts /dev/null on the closed descriptor `fd`. The lower standard
// descriptors are open by then, so the opening normally lands on `fd`
// itself; dup2 covers the case where it does not.
void hold_on_dev_null(int fd) {
  const int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  if (held < 0) {
    throw FatalError("cannot open /dev/null for the closed standard descriptor " + std::to_string(fd) +
                     ": " + std::strerror(errno));
  }
  if (held == fd) return;
  const bool moved = ::dup2(held, fd) == fd;
  const int error = errno;
  ::close(held);
  if (!moved) {
    throw FatalError("cannot hold the closed standard descriptor " + std::to_string(fd) +
                     " on /dev/null: " + std::strerror(error));
  }
}

}  // namespace

ClosedStandardDescriptors hold_closed_standard_descriptors() {
  ClosedStandardDescriptors closed;
  bool* const flags[] = {&closed.input, &closed.output, &closed.error};
  for (int fd = 0; fd < 3; ++fd) {
    if (!is_closed(fd)) continue;
    *flags[fd] = true;
    hold_on_dev_null(fd);
  }
  return closed;
}

}  // namespace textio
