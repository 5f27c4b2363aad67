#pragma once
// A disk held in memory, for tests of what the program does when a system
// call fails: any operation on any file can be told to fail with a chosen
// errno (ENOSPC, EIO, EACCES, EROFS, EMFILE...) after a number of calls
// that succeed. Directories, regular files, links and FIFOs are kept by
// their full path; a link holds the path it points to.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/disk.h"

namespace trevol::testing {

enum class DiskOperation {
  Open,
  Read,
  Write,   // pwrite and write
  Status,  // fstat, stat and lstat
  Truncate,
  Sync,  // fsync of a file and of a directory
  Close,
  Unlink,
  Rename,
  ListDirectory,
  FreeSpace,
  // Every call that changes what the disk holds or makes it durable: an
  // open that creates or empties, a write, a truncation, an fsync, an
  // unlink, a rename, the sync and the creation of a directory; counted in
  // the order of changes().
  Change,
};

// A call of `operation` on a path that contains `pathPart` (for Change: an
// entry of changes() that contains it) fails with
// `error`, after `succeedingCalls` such calls went through, for
// `failingCalls` calls (forever when negative).
// A fault with `stops` set ends the program there instead: the call throws
// ProgramStopped, as a kill would end it between two calls, and nothing
// after it runs but what unwinding runs.
struct DiskFault {
  DiskOperation operation;
  std::string pathPart;
  int error;
  int succeedingCalls = 0;
  int failingCalls = -1;
  bool stops = false;
};

// What a call of a stopping fault throws; no handler of the program takes
// it for a failure.
struct ProgramStopped {
  std::string call;
};

class MemoryDisk final : public Disk {
 public:
  // The disk starts with the root directory "/" only.
  MemoryDisk();
  ~MemoryDisk() override;

  // ---- Setting up and looking at the disk
  void makeDirectory(const std::string& path);
  void writeFile(const std::string& path, std::string_view bytes);
  // The bytes of the regular file (following links); fails the test
  // through an exception when there is none.
  std::string readFile(const std::string& path) const;
  void makeLink(const std::string& path, const std::string& target);
  // What the link points to; fails the test through an exception when the
  // path is no link.
  std::string linkTarget(const std::string& path) const;
  void makeFifo(const std::string& path);
  bool exists(const std::string& path) const;
  // The names of the directory's entries, sorted.
  std::vector<std::string> entries(const std::string& directory) const;
  void setModified(const std::string& path, std::int64_t nanoseconds);
  // The permission bits of what the path holds (links followed).
  unsigned permissions(const std::string& path) const;
  void setPermissions(const std::string& path, unsigned mode);
  // The bytes all regular files may hold together; writes beyond it fail
  // with ENOSPC after writing what fits, as a full disk does.
  void setCapacity(std::uint64_t bytes);
  // The free space reported from now on, whatever the files hold: the
  // space other programs leave, which may shrink after it was asked for.
  void reportFreeSpace(std::uint64_t bytes) { reportedFree_ = bytes; }
  // The paths whose free space was asked for, in order.
  const std::vector<std::string>& freeSpaceAsked() const { return freeSpaceAsked_; }
  void addFault(DiskFault fault);
  void clearFaults();
  // Descriptors not closed yet.
  std::size_t openDescriptors() const { return descriptors_.size(); }
  // How many times a path containing `pathPart` was opened.
  int opens(std::string_view pathPart) const;
  // How many fsync calls went to a path containing `pathPart`.
  int syncs(std::string_view pathPart) const;
  // The calls that make data durable or move names, in order: "fsync
  // PATH", "rename FROM TO", "sync directory PATH", "unlink PATH".
  const std::vector<std::string>& journal() const { return journal_; }
  // Every change tried, in order, also those that failed: "create PATH",
  // "write PATH", "truncate PATH", "fsync PATH", "unlink PATH", "rename
  // FROM TO", "sync directory PATH", "create directory PATH".
  const std::vector<std::string>& changes() const { return changes_; }

  // ---- Disk
  int open(const std::string& path, int flags, unsigned mode) override;
  long pread(int fd, void* data, std::size_t size, std::uint64_t offset) override;
  long pwrite(int fd, const void* data, std::size_t size, std::uint64_t offset) override;
  long write(int fd, const void* data, std::size_t size) override;
  int fstat(int fd, FileStatus& status) override;
  int stat(const std::string& path, FileStatus& status) override;
  int lstat(const std::string& path, FileStatus& status) override;
  int ftruncate(int fd, std::uint64_t length) override;
  int fchmod(int fd, unsigned mode) override;
  int readLink(const std::string& path, std::string& target) override;
  int fsync(int fd) override;
  int close(int fd) override;
  int unlink(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int syncDirectory(const std::string& path) override;
  int listDirectory(const std::string& path, std::vector<std::string>& names) override;
  int freeSpace(const std::string& path, std::uint64_t& bytes) override;
  // A directory is held by one descriptor at a time; closing it gives the
  // lock up.
  int lockDirectory(const std::string& path) override;
  int createDirectory(const std::string& path, unsigned mode) override;
  // A directory's descriptor holds the directory itself: the calls on its
  // entries go to where it is now, also after it was renamed.
  int openDirectory(const std::string& path) override;
  int openAt(int directory, const std::string& name, int flags, unsigned mode) override;
  int lstatAt(int directory, const std::string& name, FileStatus& status) override;
  int unlinkAt(int directory, const std::string& name) override;
  int renameAt(int directory, const std::string& from, const std::string& to) override;
  int listDirectoryAt(int directory, std::vector<std::string>& names) override;
  int syncDirectoryAt(int directory) override;

  // Runs the action once, as another program would act meanwhile, when a
  // change containing `changePart` is tried (before it takes place).
  void onChange(std::string changePart, std::function<void()> action);

 private:
  struct Node;
  struct Descriptor {
    std::shared_ptr<Node> node;
    std::string path;
    int flags;
    std::uint64_t position = 0;  // where write() goes on
  };
  struct ArmedFault {
    DiskFault fault;
    int calls = 0;
  };

  // The path of the entry of an open directory where the directory is now;
  // empty, with errno set, when the descriptor holds no directory that is
  // still there.
  std::string entryPath(int directory, const std::string& name);
  // Sets errno and answers true when a fault is armed for this call.
  bool faulted(DiskOperation operation, const std::string& path);
  // Runs the actions of onChange that the change matches.
  void runChangeActions(const std::string& change);
  // Records a change and answers as faulted() does for Change faults.
  bool changeFaulted(std::string change);
  // The path with links followed, or empty when a link leads nowhere.
  std::string resolved(const std::string& path, int depth = 0) const;
  std::shared_ptr<Node> find(const std::string& path) const;
  bool parentIsDirectory(const std::string& path) const;
  Descriptor* descriptor(int fd);
  std::uint64_t usedBytes() const;
  long writeAt(Descriptor& d, const void* data, std::size_t size, std::uint64_t offset);
  FileStatus statusOf(const Node& node) const;

  std::map<std::string, std::shared_ptr<Node>> nodes_;
  std::map<int, Descriptor> descriptors_;
  // The locked directories by the descriptor that holds each.
  std::map<int, std::string> locks_;
  std::vector<ArmedFault> faults_;
  std::vector<std::pair<std::string, std::function<void()>>> changeActions_;
  std::map<std::string, int> openCounts_;
  std::map<std::string, int> syncCounts_;
  std::vector<std::string> journal_;
  std::vector<std::string> changes_;
  std::vector<std::string> freeSpaceAsked_;
  std::uint64_t capacity_ = UINT64_MAX;
  std::optional<std::uint64_t> reportedFree_;
  std::int64_t clock_ = 1'000'000'000;
  int nextFd_ = 3;
};

}  // namespace trevol::testing
