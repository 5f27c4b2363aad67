#pragma once
// An advisory lock on a PAF directory, so that one run at a time (of the
// program or of the import) writes into it. The lock is taken on the
// directory itself, so no lock file is ever left behind; the kernel drops
// it when the holder ends, however it ends.

#include <cerrno>
#include <string>

#include "platform/disk.h"
#include "platform/failure.h"

namespace trevol {

class DirectoryLock {
 public:
  enum class Result {
    Held,        // this object holds the lock until release()
    InUse,       // another process holds it
    Unavailable  // the directory could not be opened; error() says why
  };

  // The lock is taken through the disk that holds the directory.
  explicit DirectoryLock(Disk& disk = posixDisk()) : disk_(disk) {}
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock() { release(); }

  // Takes the lock without waiting. A lock this object already holds is
  // released first, also when the same directory is named again.
  Result tryAcquire(const std::string& directory);
  void release();
  bool held() const { return fd_ >= 0; }
  // The errno of the last Unavailable result.
  int error() const { return error_; }
  // Whether that result says the directory is not there (or is no
  // directory); any other error (too many open files, no permission to
  // open it) is a failure of the run, not a directory without data.
  bool directoryMissing() const { return error_ == ENOENT || error_ == ENOTDIR; }
  // The failure for the last Unavailable result, in the step in force.
  [[noreturn]] void failUnavailable(const std::string& directory) const;

 private:
  Disk& disk_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace trevol
