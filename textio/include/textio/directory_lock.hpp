#pragma once
// An advisory lock on a directory, held for as long as the object lives.
//
// The lock is flock(2) on a descriptor of the directory itself, so no lock
// file is created and none is left behind when a run is killed: the kernel
// drops the lock with the descriptor. Every program that writes into the
// directory takes it first, so two runs never mix their lines in the same
// files.
#include <string>

namespace textio {

class DirectoryLock {
 public:
  // Takes the lock without waiting. A directory that cannot be opened because
  // it (or a part of its path) does not exist is not locked: no file can be
  // opened in it either, and the first opening reports that. A lock already
  // held, by this process or another, throws FatalError
  // "<directory>/ is in use by another run ..."; so does any other failure.
  explicit DirectoryLock(std::string directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  bool is_held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace textio
