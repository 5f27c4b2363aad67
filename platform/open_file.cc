#include "platform/open_file.h"

#include <cerrno>
#include <vector>

#include "platform/failure.h"
#include "platform/file_system.h"

namespace trevol {
namespace {

constexpr std::size_t kCopyBlockBytes = 64 * 1024;

}  // namespace

OpenFile::OpenFile(FileSystem& files, std::string path, int fd) : files_(files), path_(std::move(path)), fd_(fd) {
  files_.registerFile(this);
}

OpenFile::~OpenFile() { files_.unregisterFile(this); }

Disk& OpenFile::disk() const { return files_.disk_; }

void OpenFile::close() {
  if (fd_ < 0) return;
  int fd = fd_;
  try {
    flushBuffers();
  } catch (...) {
    fd_ = -1;
    disk().close(fd);
    throw;
  }
  fd_ = -1;
  if (disk().close(fd) != 0 && errno != EINTR) failWithErrno("close", path_);
}

void OpenFile::flush() {
  if (fd_ >= 0) flushBuffers();
}

bool OpenFile::reachableByName() const {
  // The descriptor holds the same file for as long as it is open: its
  // device and inode are looked up once. A file that has lost its last
  // name has lost this one, so the name alone tells.
  if (!identity_) identity_ = status();
  FileStatus named;
  if (disk().lstat(path_, named) != 0) {
    // The name, or the directory that held it, is gone.
    if (errno == ENOENT || errno == ENOTDIR) return false;
    failWithErrno("look up", path_);
  }
  return named.kind == FileStatus::Kind::Regular && named.device == identity_->device &&
         named.inode == identity_->inode;
}

void OpenFile::copyTo(OpenFile& target) {
  requireOpen();
  flushBuffers();
  std::vector<std::uint8_t> block(kCopyBlockBytes);
  for (std::uint64_t offset = 0;; offset += block.size()) {
    std::size_t got = readAll(disk(), fd_, block, offset, path_);
    target.appendCopied(std::span<const std::uint8_t>(block).first(got));
    if (got < block.size()) return;
  }
}

FileStatus OpenFile::status() const {
  requireOpen();
  FileStatus info;
  if (disk().fstat(fd_, info) != 0) failWithErrno();
  return info;
}

void OpenFile::failClosed() { fail(error_code::kBadFileNumber); }

std::size_t OpenFile::readAll(Disk& disk, int fd, std::span<std::uint8_t> out, std::uint64_t offset,
                              const std::string& path) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    long got = disk.pread(fd, out.data() + filled, out.size() - filled, offset + filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      failWithErrno("read", path);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

}  // namespace trevol
