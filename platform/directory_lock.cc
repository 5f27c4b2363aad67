/*
 * Takes and drops the directory lock through the disk; fd_ holds the descriptor that keeps it, or
 * -1.
 */
#include "platform/directory_lock.h"

#include <cerrno>

namespace trevol {

DirectoryLock::Result DirectoryLock::tryAcquire(const std::string& directory) {
  // Otherwise this object's own lock could make a second try on the same directory report InUse.
  release();
  int fd = disk_.lockDirectory(directory);
  if (fd >= 0) {
    fd_ = fd;
    return Result::Held;
  }
  if (errno == EWOULDBLOCK) return Result::InUse;
  error_ = errno;
  return Result::Unavailable;
}

void DirectoryLock::failUnavailable(const std::string& directory) const {
  failWithError(error_, "lock the directory", directory);
}

void DirectoryLock::release() {
  if (fd_ < 0) return;
  disk_.close(fd_);
  fd_ = -1;
}

}  // namespace trevol
