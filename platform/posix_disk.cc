// The POSIX disk: each call is the system call of the same name.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/disk.h"

namespace trevol {
namespace {

// The type bits of the mode are tested, not compared, and whatever is no regular file, directory
// or link (a device, a pipe) becomes Other. SymbolicLink can come only from lstat and lstatAt,
// since stat follows links and fstat looks at an open file.
FileStatus statusOf(const struct stat& info) {
  FileStatus status;
  if (S_ISREG(info.st_mode)) {
    status.kind = FileStatus::Kind::Regular;
  } else if (S_ISDIR(info.st_mode)) {
    status.kind = FileStatus::Kind::Directory;
  } else if (S_ISLNK(info.st_mode)) {
    status.kind = FileStatus::Kind::SymbolicLink;
  } else {
    status.kind = FileStatus::Kind::Other;
  }
  status.size = static_cast<std::uint64_t>(info.st_size);
  status.linkCount = static_cast<std::uint64_t>(info.st_nlink);
  status.device = static_cast<std::uint64_t>(info.st_dev);
  status.inode = static_cast<std::uint64_t>(info.st_ino);
  // The seconds are widened to 64 bits before the multiplication; 2 s and 5 ns give 2000000005.
  status.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes 0644.
  status.permissions = static_cast<unsigned>(info.st_mode & 07777);
  return status;
}

// Holds no state, so one instance serves every caller. Failures come back as -1 with the reason in
// errno, which callers such as OpenFile read straight afterwards; code added after a failing call
// must therefore keep errno.
class PosixDisk final : public Disk {
 public:
  int open(const std::string& path, int flags, unsigned mode) override {
    return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
  }
  // May read fewer bytes than asked, or be interrupted; OpenFile::readAll loops for that reason.
  // The descriptor's own position is neither used nor moved.
  long pread(int fd, void* data, std::size_t size, std::uint64_t offset) override {
    return ::pread(fd, data, size, static_cast<off_t>(offset));
  }
  long pwrite(int fd, const void* data, std::size_t size, std::uint64_t offset) override {
    return ::pwrite(fd, data, size, static_cast<off_t>(offset));
  }
  long write(int fd, const void* data, std::size_t size) override { return ::write(fd, data, size); }
  int fstat(int fd, FileStatus& status) override {
    struct stat info {};
    // The caller's status is written only after success, so a failed call leaves it as it was.
    if (::fstat(fd, &info) != 0) return -1;
    status = statusOf(info);
    return 0;
  }
  int stat(const std::string& path, FileStatus& status) override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    status = statusOf(info);
    return 0;
  }
  int lstat(const std::string& path, FileStatus& status) override {
    struct stat info {};
    // The link itself is described, not its target. OpenFile::reachableByName needs this to notice
    // that a link has taken the file's name.
    if (::lstat(path.c_str(), &info) != 0) return -1;
    status = statusOf(info);
    return 0;
  }
  int ftruncate(int fd, std::uint64_t length) override { return ::ftruncate(fd, static_cast<off_t>(length)); }
  int fchmod(int fd, unsigned mode) override { return ::fchmod(fd, static_cast<mode_t>(mode)); }
  int readLink(const std::string& path, std::string& target) override {
    std::string bytes(256, '\0');
    for (;;) {
      ssize_t got = ::readlink(path.c_str(), bytes.data(), bytes.size());
      if (got < 0) return -1;
      // readlink cuts a long target without an error and adds no terminator, so a completely
      // filled buffer may hold a cut one. 255 bytes are accepted from the first buffer of 256; 256
      // bytes cause another read with 512.
      if (static_cast<std::size_t>(got) < bytes.size()) {
        bytes.resize(static_cast<std::size_t>(got));
        target = std::move(bytes);
        return 0;
      }
      bytes.resize(bytes.size() * 2);
    }
  }
  int fsync(int fd) override { return ::fsync(fd); }
  int close(int fd) override { return ::close(fd); }
  // The descriptor returned is the lock: it lasts until that descriptor is closed, so the caller
  // must keep it open. A lock held elsewhere fails at once instead of waiting.
  int lockDirectory(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      // close may change errno, and the caller needs the reason the lock failed.
      int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    return fd;
  }
  int createDirectory(const std::string& path, unsigned mode) override {
    return ::mkdir(path.c_str(), static_cast<mode_t>(mode));
  }
  int unlink(const std::string& path) override { return ::unlink(path.c_str()); }
  int rename(const std::string& from, const std::string& to) override { return ::rename(from.c_str(), to.c_str()); }
  // Syncing the directory, not the files in it, is what makes a created, renamed or removed name
  // last through a crash.
  int syncDirectory(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    errno = error;
    return result;
  }
  int listDirectory(const std::string& path, std::vector<std::string>& names) override {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return -1;
    return readNames(dir, names);
  }
  // Reads the names of the open directory, and closes it.
  static int readNames(DIR* dir, std::vector<std::string>& names) {
    names.clear();
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // them apart. On an error the names read so far stay in the list.
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(std::move(name));
    }
    int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0 ? 0 : -1;
  }
  int openDirectory(const std::string& path) override {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  int openAt(int directory, const std::string& name, int flags, unsigned mode) override {
    return ::openat(directory, name.c_str(), flags, static_cast<mode_t>(mode));
  }
  int lstatAt(int directory, const std::string& name, FileStatus& status) override {
    struct stat info {};
    if (::fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    status = statusOf(info);
    return 0;
  }
  // With flags 0 a directory is refused, as unlink does.
  int unlinkAt(int directory, const std::string& name) override { return ::unlinkat(directory, name.c_str(), 0); }
  int renameAt(int directory, const std::string& from, const std::string& to) override {
    // Both names are taken relative to the same directory; an existing file at the new name is
    // replaced in one step.
    return ::renameat(directory, from.c_str(), directory, to.c_str());
  }
  int listDirectoryAt(int directory, std::vector<std::string>& names) override {
    // The listing takes a descriptor of its own, read from the start.
    int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // On success the stream owns the descriptor, and closedir in readNames closes it; only on
    // failure must it be closed here.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
      int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    return readNames(dir, names);
  }
  int syncDirectoryAt(int directory) override { return ::fsync(directory); }
  int freeSpace(const std::string& path, std::uint64_t& bytes) override {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0) return -1;
    // Counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096 give
    // 4096000 bytes.
    bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    return 0;
  }
};

}  // namespace

// Made at the first call and shared from then on; callers do not own it.
Disk& posixDisk() {
  static PosixDisk disk;
  return disk;
}

}  // namespace trevol
