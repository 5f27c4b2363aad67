/*
 * Carries out file operations by name inside one directory, on a real directory through POSIX
 * calls relative to an open descriptor, or on a map in memory. openDirectoryFiles opens the
 * directory once and hands the descriptor to PosixDirectoryFiles, which resolves names against it
 * and uses the path for messages alone. Both variants report failures through fail, as
 * std::system_error with an errno value, so callers handle them alike. On the real directory,
 * create flushes the new file's bytes itself, while changes to the directory's entries wait for
 * sync, which therefore follows them.
 */
#include "tools/import/directory_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace trevol::gedcom {
namespace {

[[noreturn]] void fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    // A value of -1 stands for a failed open or a descriptor already closed by close(), so nothing
    // is closed twice. The result is dropped here, which is why create calls close() itself.
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting what close() reports.
  int close() {
    int result = ::close(fd_);
    // Cleared even when close() failed: Linux frees the number anyway, and a second close could
    // hit a file opened since.
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write() may take fewer bytes than asked: of 10000 bytes, a first call that takes 4096 leaves
    // done at 4096, and the next call starts there.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

class PosixDirectoryFiles final : public DirectoryFiles {
 public:
  PosixDirectoryFiles(int fd, std::string path) : dir_(fd), path_(std::move(path)) {}

  std::vector<std::string> names() override {
    // closedir closes the descriptor it reads from, so the listing gets one of its own and dir_
    // stays open. Opening anew, unlike duplicating, also starts each listing at the first entry.
    int fd = ::openat(dir_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(errno, "cannot list " + path_);
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
      int error = errno;
      ::close(fd);
      fail(error, "cannot list " + path_);
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") found.push_back(name);
    }
    ::closedir(listing);
    return found;
  }

  bool isRegularFile(const std::string& name) override {
    struct stat status {};
    return ::fstatat(dir_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
  }

  void create(const std::string& name, const std::string& bytes) override {
    Descriptor file(::openat(dir_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (file.get() < 0) fail(errno, "cannot create " + where(name));
    int error = 0;
    // The first error is kept: fsync is skipped after a failed write, and a later close error does
    // not replace it. EIO stands in when errno is 0.
    if (!writeAll(file.get(), bytes)) error = errno ? errno : EIO;
    if (error == 0 && ::fsync(file.get()) != 0) error = errno;
    if (file.close() != 0 && error == 0) error = errno;
    // O_EXCL made the file in this call, so the name removed here is not one that existed before.
    if (error != 0) {
      ::unlinkat(dir_.get(), name.c_str(), 0);
      fail(error, "cannot write " + where(name));
    }
  }

  std::string read(const std::string& name, std::size_t limit) override {
    Descriptor file(::openat(dir_.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) fail(errno, "cannot read " + where(name));
    std::string bytes(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
      ssize_t n = ::read(file.get(), bytes.data() + got, limit - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(errno, "cannot read " + where(name));
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }

  void rename(const std::string& from, const std::string& to) override {
    if (::renameat(dir_.get(), from.c_str(), dir_.get(), to.c_str()) != 0)
      fail(errno, "cannot rename " + where(from) + " to " + to);
  }

  void remove(const std::string& name) override {
    if (::unlinkat(dir_.get(), name.c_str(), 0) != 0) fail(errno, "cannot remove " + where(name));
  }

  void sync() override {
    if (::fsync(dir_.get()) != 0) fail(errno, "cannot flush " + path_);
  }

 private:
  std::string where(const std::string& name) const { return path_ + "/" + name; }

  Descriptor dir_;
  std::string path_;
};

}  // namespace

std::vector<std::string> MemoryDirectoryFiles::names() {
  std::vector<std::string> found;
  for (const auto& [name, entry] : entries_) found.push_back(name);
  return found;
}

bool MemoryDirectoryFiles::isRegularFile(const std::string& name) {
  auto it = entries_.find(name);
  return it != entries_.end() && !it->second.link;
}

void MemoryDirectoryFiles::create(const std::string& name, const std::string& bytes) {
  if (entries_.contains(name)) fail(EEXIST, "cannot create " + name);
  entries_[name] = Entry{bytes, false};
}

const MemoryDirectoryFiles::Entry& MemoryDirectoryFiles::entry(const std::string& name, const std::string& what) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) fail(ENOENT, "cannot " + what + " " + name);
  return it->second;
}

std::string MemoryDirectoryFiles::read(const std::string& name, std::size_t limit) {
  const Entry& found = entry(name, "read");
  if (found.link) fail(ELOOP, "cannot read " + name);
  return found.bytes.substr(0, limit);
}

void MemoryDirectoryFiles::rename(const std::string& from, const std::string& to) {
  // Copied, not referenced, because the erase destroys the original. Erasing before storing also
  // lets a name be renamed to itself without losing it.
  Entry moved = entry(from, "rename");
  entries_.erase(from);
  entries_[to] = moved;
}

void MemoryDirectoryFiles::remove(const std::string& name) {
  // Called for its ENOENT: erase alone would pass over a missing name in silence, unlike unlinkat.
  entry(name, "remove");
  entries_.erase(name);
}

std::map<std::string, std::string> MemoryDirectoryFiles::contents() const {
  std::map<std::string, std::string> found;
  for (const auto& [name, e] : entries_) found[name] = e.link ? "-> " + e.bytes : e.bytes;
  return found;
}

std::unique_ptr<DirectoryFiles> openDirectoryFiles(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail(errno, "cannot open " + directory);
  return std::make_unique<PosixDirectoryFiles>(fd, directory);
}

}  // namespace trevol::gedcom
