// What is built on the calls of any disk.

#include <cerrno>
#include <cstdint>

#include "platform/disk.h"

namespace trevol {

int writeAll(Disk& disk, int fd, const void* data, std::size_t size, std::uint64_t offset) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    long done = disk.pwrite(fd, bytes, size, offset);
    if (done < 0) {
      // A call interrupted before it wrote anything is repeated with the same range.
      if (errno == EINTR) continue;
      return -1;
    }
    // After 300 of 1000 bytes, the next call writes the remaining 700 from 300 bytes further on.
    bytes += done;
    size -= static_cast<std::size_t>(done);
    offset += static_cast<std::uint64_t>(done);
  }
  return 0;
}

int makeDirectories(Disk& disk, const std::string& path) {
  FileStatus status;
  if (disk.stat(path, status) == 0) {
    if (status.kind == FileStatus::Kind::Directory) return 0;
    errno = ENOTDIR;
    return -1;
  }
  if (errno != ENOENT) return -1;
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::size_t slash = trimmed.rfind('/');
  // Parents come first: for /a/b/c with only /a there, the calls go down to /a, then create b and
  // c on the way back. A slash at position 0 or no slash at all ends the descent.
  if (slash != std::string::npos && slash > 0 && makeDirectories(disk, trimmed.substr(0, slash)) != 0) return -1;
  if (disk.createDirectory(trimmed, 0755) == 0) return 0;
  // Made meanwhile by another program: as good.
  return errno == EEXIST && disk.stat(trimmed, status) == 0 && status.kind == FileStatus::Kind::Directory ? 0 : -1;
}

}  // namespace trevol
