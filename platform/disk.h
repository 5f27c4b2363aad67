#pragma once
// The system calls on files and directories, behind one small interface:
// the program's FileSystem, the import and the PAF writer all go through
// it, to the POSIX disk of the running system, or in tests to an in-memory
// disk that can be told to fail any call with a chosen error. Every call
// answers as the system call does: a count, a descriptor or 0 on success,
// -1 with errno set on failure. Open flags are the O_ flags of <fcntl.h>.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace trevol {

// What stat tells about a name.
struct FileStatus {
  enum class Kind { Regular, Directory, SymbolicLink, Other };  // Other: FIFO, device, socket
  Kind kind = Kind::Regular;
  std::uint64_t size = 0;
  // The names the file has; a regular file with more than one is reached
  // by other names too.
  std::uint64_t linkCount = 1;
  // Which file it is: a name that later holds another file has another
  // pair.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // Time of the last change to the contents, in nanoseconds since the epoch.
  std::int64_t modifiedNanoseconds = 0;
  // The permission bits (mode & 07777).
  unsigned permissions = 0644;
};

class Disk {
 public:
  Disk() = default;
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;
  virtual ~Disk() = default;

  virtual int open(const std::string& path, int flags, unsigned mode) = 0;
  virtual long pread(int fd, void* data, std::size_t size, std::uint64_t offset) = 0;
  virtual long pwrite(int fd, const void* data, std::size_t size, std::uint64_t offset) = 0;
  virtual long write(int fd, const void* data, std::size_t size) = 0;
  virtual int fstat(int fd, FileStatus& status) = 0;
  // stat follows links; lstat tells about the link itself.
  virtual int stat(const std::string& path, FileStatus& status) = 0;
  virtual int lstat(const std::string& path, FileStatus& status) = 0;
  virtual int ftruncate(int fd, std::uint64_t length) = 0;
  virtual int fchmod(int fd, unsigned mode) = 0;
  // What the symbolic link holds, as written.
  virtual int readLink(const std::string& path, std::string& target) = 0;
  virtual int fsync(int fd) = 0;
  virtual int close(int fd) = 0;
  virtual int unlink(const std::string& path) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Makes the entries of the directory (a rename into it) durable.
  virtual int syncDirectory(const std::string& path) = 0;
  // The names in the directory, without "." and "..".
  virtual int listDirectory(const std::string& path, std::vector<std::string>& names) = 0;
  // The bytes an unprivileged program may still write on the file system
  // that holds the path.
  virtual int freeSpace(const std::string& path, std::uint64_t& bytes) = 0;
  // Takes the advisory lock of the directory without waiting: a descriptor
  // that holds it until it is closed, or -1 with errno (EWOULDBLOCK when
  // another holder has it).
  virtual int lockDirectory(const std::string& path) = 0;
  // Creates the directory; EEXIST when the name is taken.
  virtual int createDirectory(const std::string& path, unsigned mode) = 0;

  // Calls on the entries of a directory opened once, so that work in it
  // stays in that directory when it is renamed, or its path made to lead
  // elsewhere, meanwhile. `name` is the name of an entry; links among the
  // entries are not followed by lstatAt, unlinkAt and renameAt.
  virtual int openDirectory(const std::string& path) = 0;
  virtual int openAt(int directory, const std::string& name, int flags, unsigned mode) = 0;
  virtual int lstatAt(int directory, const std::string& name, FileStatus& status) = 0;
  virtual int unlinkAt(int directory, const std::string& name) = 0;
  // Renames within the directory.
  virtual int renameAt(int directory, const std::string& from, const std::string& to) = 0;
  virtual int listDirectoryAt(int directory, std::vector<std::string>& names) = 0;
  virtual int syncDirectoryAt(int directory) = 0;
};

// Writes all the bytes at the offset, taking up writes cut short; 0, or -1
// with errno set as by the call that failed.
int writeAll(Disk& disk, int fd, const void* data, std::size_t size, std::uint64_t offset);

// Creates the directory and those above it that are missing; 0 when it
// exists as a directory afterwards, or -1 with errno.
int makeDirectories(Disk& disk, const std::string& path);

// The disk of the running system. It holds no state of its own.
Disk& posixDisk();

}  // namespace trevol
