/*
 * Takes a non-blocking exclusive flock on a descriptor of the directory and keeps it until the
 * destructor closes that descriptor.
 */
#include "textio/directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "textio/fatal_error.hpp"

namespace textio {

DirectoryLock::DirectoryLock(std::string directory) {
  // Without O_CLOEXEC a program started by exec would inherit the descriptor and could keep the
  // lock alive.
  fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    // fd_ stays negative, so the destructor closes nothing.
    if (errno == ENOENT || errno == ENOTDIR) return;
    throw FatalError("cannot open " + directory + "/ to lock it: " + std::strerror(errno));
  }
  int locked = 0;
  do {
    locked = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return;
  // Saved because close() may change errno; the close belongs here since a throwing constructor
  // runs no destructor.
  const int error = errno;
  ::close(fd_);
  fd_ = -1;
  if (error == EWOULDBLOCK) {
    throw FatalError(directory + "/ is in use by another run in this working directory; " +
                     "no file was read or written");
  }
  throw FatalError("cannot lock " + directory + "/: " + std::strerror(error));
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace textio
