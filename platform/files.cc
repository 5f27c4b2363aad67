#include "platform/files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "platform/file_name_case.h"

namespace trevol {
namespace {

constexpr std::size_t kReadWindowBytes = 64 * 1024;
// Files to be read into memory are read whole up to this size: the PAF
// files hold a few megabytes at most. A larger file in their place is read
// through the window, so that memory does not grow with it.
constexpr std::uint64_t kLargestInMemoryFile = 16 * 1024 * 1024;
constexpr std::size_t kTextBufferBytes = 64 * 1024;
constexpr std::size_t kCopyBlockBytes = 64 * 1024;

void appendAll(Disk& disk, int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    long done = disk.write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      failWithErrno("write", path);
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
}

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind(kDirectorySeparator);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return std::string(1, kDirectorySeparator);
  return path.substr(0, slash);
}

FailureDetail notRegular(std::string operation, const std::string& name) {
  return FailureDetail::ofReason(std::move(operation), name, "not a regular file");
}

std::string baseNameOf(const std::string& path) {
  std::size_t slash = path.rfind(kDirectorySeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads from the offset until `out` is full or the file ends; the number of
// bytes read.
std::size_t readAll(Disk& disk, int fd, std::span<std::uint8_t> out, std::uint64_t offset, const std::string& path) {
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

}  // namespace

// ---- OpenFile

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

void OpenFile::requireOpen() const {
  if (fd_ < 0) fail(error_code::kBadFileNumber);
}

// ---- RecordFile

RecordFile::RecordFile(FileSystem& files, std::string path, int fd, std::size_t recordLength, Access access,
                       std::uint64_t length)
    : OpenFile(files, std::move(path), fd), recordLength_(recordLength), access_(access), diskLength_(length) {
  if (access_ == Access::ReadOnlyInMemory && diskLength_ <= kLargestInMemoryFile) {
    contents_.resize(static_cast<std::size_t>(diskLength_));
    // A file cut short since it was looked at holds what could be read.
    contents_.resize(readAll(disk(), fd, contents_, 0, this->path()));
    diskLength_ = contents_.size();
    inMemory_ = true;
  }
}

RecordFile::~RecordFile() {
  try {
    close();
  } catch (const Failure&) {
    // A destructor cannot report; the owner closes explicitly where a
    // failure must reach the handler.
  }
}

std::uint64_t RecordFile::lengthBytes() const {
  std::uint64_t pendingEnd = pending_.empty() ? 0 : pendingStart_ + pending_.size();
  return std::max(diskLength_, pendingEnd);
}

void RecordFile::readThroughBuffers(std::int64_t k, std::span<std::uint8_t> out) {
  requireOpen();
  if (k <= 0) fail(error_code::kBadRecordNumber);
  readBytes(static_cast<std::uint64_t>(k - 1) * recordLength_, out.first(recordLength_));
}

void RecordFile::readRecords(std::int64_t k, std::span<std::uint8_t> out) {
  requireOpen();
  if (k <= 0) fail(error_code::kBadRecordNumber);
  std::uint64_t offset = static_cast<std::uint64_t>(k - 1) * recordLength_;
  if (inMemory_ || !pending_.empty()) {
    readBytes(offset, out);
    return;
  }
  std::size_t filled = offset < diskLength_ ? readAll(disk(), fd(), out, offset, path()) : 0;
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(filled), out.end(), 0);
}

void RecordFile::readBytes(std::uint64_t offset, std::span<std::uint8_t> out) {
  std::uint64_t end = offset + out.size();
  // The common case first: bytes wholly in the file's contents in memory,
  // or wholly in the read window and not written since.
  if (inMemory_ && end <= diskLength_) {
    std::memcpy(out.data(), contents_.data() + offset, out.size());
    return;
  }
  std::uint64_t pendingEnd = pendingStart_ + pending_.size();
  bool pendingOverlaps = !pending_.empty() && offset < pendingEnd && pendingStart_ < end;
  if (!inMemory_ && !pendingOverlaps && offset >= readWindowStart_ && end <= readWindowStart_ + readWindowLength_) {
    std::memcpy(out.data(), readWindow_.data() + (offset - readWindowStart_), out.size());
    return;
  }
  std::fill(out.begin(), out.end(), 0);
  if (inMemory_) {
    if (offset >= diskLength_) return;
    std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), diskLength_ - offset));
    std::memcpy(out.data(), contents_.data() + offset, available);
    return;
  }
  if (offset < diskLength_) {
    if (offset < readWindowStart_ || end > readWindowStart_ + readWindowLength_) fillReadWindow(offset);
    std::uint64_t windowEnd = readWindowStart_ + readWindowLength_;
    if (offset >= readWindowStart_ && offset < windowEnd) {
      std::size_t count = static_cast<std::size_t>(std::min(end, windowEnd) - offset);
      std::memcpy(out.data(), readWindow_.data() + (offset - readWindowStart_), count);
    }
  }
  // Bytes written but not yet on disk take the place of what the disk holds.
  std::uint64_t from = std::max(offset, pendingStart_);
  std::uint64_t to = std::min(end, pendingEnd);
  if (from < to) {
    std::memcpy(out.data() + (from - offset), pending_.data() + (from - pendingStart_),
                static_cast<std::size_t>(to - from));
  }
}

void RecordFile::fillReadWindow(std::uint64_t offset) {
  // The window holds whole records and starts at a multiple of its own
  // size, so that reading backwards through a file refills it as rarely as
  // reading forwards.
  std::uint64_t windowBytes = std::max<std::uint64_t>(1, kReadWindowBytes / recordLength_) * recordLength_;
  // The buffer is allocated once and keeps its size; the length says how
  // much of it holds the file.
  if (readWindow_.size() != windowBytes) readWindow_.resize(static_cast<std::size_t>(windowBytes));
  readWindowStart_ = offset / windowBytes * windowBytes;
  readWindowLength_ = 0;
  readWindowLength_ = readAll(disk(), fd(), readWindow_, readWindowStart_, path());
}

void RecordFile::writeThroughBuffers(std::int64_t k, std::span<const std::uint8_t> record) {
  bufferWrite(k, record.first(recordLength_));
}

void RecordFile::writeRecords(std::int64_t k, std::span<const std::uint8_t> records) {
  std::size_t runBytes = std::max<std::size_t>(1, kPendingBytes / recordLength_) * recordLength_;
  std::size_t whole = records.size() / recordLength_ * recordLength_;
  for (std::size_t at = 0; at < whole; at += runBytes) {
    bufferWrite(k + static_cast<std::int64_t>(at / recordLength_), records.subspan(at, std::min(runBytes, whole - at)));
  }
}

void RecordFile::bufferWrite(std::int64_t k, std::span<const std::uint8_t> record) {
  requireOpen();
  if (k <= 0) fail(error_code::kBadRecordNumber);
  if (access_ != Access::ReadWrite) fail(error_code::kPermissionDenied);
  std::uint64_t offset = static_cast<std::uint64_t>(k - 1) * recordLength_;
  std::uint64_t pendingEnd = pendingStart_ + pending_.size();
  bool joinsPending = !pending_.empty() && offset >= pendingStart_ && offset <= pendingEnd;
  if (!joinsPending || offset + record.size() - pendingStart_ > kPendingBytes) {
    flushBuffers();
    pendingStart_ = offset;
  }
  std::size_t at = static_cast<std::size_t>(offset - pendingStart_);
  if (at == pending_.size()) {
    // Appending, as a file written in order does with every record.
    if (pending_.capacity() < kPendingBytes) pending_.reserve(kPendingBytes);
    pending_.insert(pending_.end(), record.begin(), record.end());
    return;
  }
  if (pending_.size() < at + record.size()) pending_.resize(at + record.size());
  std::memcpy(pending_.data() + at, record.data(), record.size());
}

void RecordFile::flushBuffers() {
  if (pending_.empty()) return;
  // On failure the bytes that reached the disk stay there; the buffer is
  // emptied so that a later close does not write them again. It keeps its
  // capacity for the next records.
  std::uint64_t start = pendingStart_;
  std::uint64_t end = start + pending_.size();
  if (readWindowStart_ < end && start < readWindowStart_ + readWindowLength_) readWindowLength_ = 0;
  // Only whole records reach the file: a disk that fills up in the middle
  // of a record leaves the records before it complete.
  try {
    if (writeAll(disk(), fd(), pending_.data(), pending_.size(), start) != 0) failWithErrno("write", path());
    pending_.clear();
  } catch (const Failure&) {
    pending_.clear();
    FileStatus info;
    if (disk().fstat(fd(), info) == 0) {
      std::uint64_t length = info.size;
      std::uint64_t whole = length / recordLength_ * recordLength_;
      if (whole != length && disk().ftruncate(fd(), whole) == 0) length = whole;
      diskLength_ = length;
    }
    throw;
  }
  diskLength_ = std::max(diskLength_, end);
}

void RecordFile::appendCopied(std::span<const std::uint8_t> bytes) {
  requireOpen();
  flushBuffers();
  std::uint64_t end = lengthBytes();
  if (writeAll(disk(), fd(), bytes.data(), bytes.size(), end) != 0) failWithErrno("write", path());
  diskLength_ = end + bytes.size();
}

void RecordFile::sync() {
  requireOpen();
  flushBuffers();
  if (disk().fsync(fd()) != 0) failWithErrno("write", path());
}

// ---- TextFile

TextFile::TextFile(FileSystem& files, std::string path, int fd) : OpenFile(files, std::move(path), fd) {}

TextFile::~TextFile() {
  try {
    close();
  } catch (const Failure&) {
    // See ~RecordFile.
  }
}

void TextFile::print(std::string_view text) {
  requireOpen();
  buffer_.append(text);
  column_ += static_cast<int>(text.size());
  if (buffer_.size() >= kTextBufferBytes) flushBuffers();
}

void TextFile::moveToColumn(int column) {
  if (column_ > column) endLine();
  if (column_ < column) print(std::string(static_cast<std::size_t>(column - column_), ' '));
}

void TextFile::endLine() {
  print("\r\n");
  column_ = 1;
}

void TextFile::flushBuffers() {
  if (buffer_.empty()) return;
  // The buffer keeps its capacity for the next lines. On a failure its
  // bytes are dropped, so that a later close does not write them again.
  try {
    appendAll(disk(), fd(), buffer_.data(), buffer_.size(), path());
  } catch (const Failure&) {
    buffer_.clear();
    throw;
  }
  buffer_.clear();
}

void TextFile::appendCopied(std::span<const std::uint8_t> bytes) {
  requireOpen();
  flushBuffers();
  appendAll(disk(), fd(), reinterpret_cast<const char*>(bytes.data()), bytes.size(), path());
}

void TextFile::writeLine(std::string_view text) {
  requireOpen();
  buffer_.append(text);
  buffer_.append("\r\n");
  column_ = 1;
  if (buffer_.size() >= kTextBufferBytes) flushBuffers();
}

// ---- FileSystem

FileSystem::~FileSystem() { closeAll(); }

std::unique_ptr<RecordFile> FileSystem::openRecordFile(const std::string& path, std::size_t recordLength,
                                                       Access access) {
  std::string name = resolveName(path);
  int fd = -1;
  if (access == Access::ReadWrite) {
    fd = openForWriting(name, O_RDWR | O_CREAT);
  } else {
    // Looked at before it is opened: opening a FIFO would wait for a writer.
    std::optional<FileStatus> before = status(name, Links::Follow);
    if (!before) fail(error_code::kFileNotFound, FailureDetail::ofError("open", name, ENOENT));
    if (before->kind != FileStatus::Kind::Regular) fail(error_code::kPathAccessError, notRegular("open", name));
    fd = disk_.open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) failWithErrno("open", name);
  }
  FileStatus info = requireRegularFile(fd, name);
  try {
    return std::unique_ptr<RecordFile>(new RecordFile(*this, name, fd, recordLength, access, info.size));
  } catch (...) {
    disk_.close(fd);
    throw;
  }
}

std::unique_ptr<TextFile> FileSystem::openTextFile(const std::string& path, TextMode mode) {
  std::string name = resolveName(path);
  int fd = openForWriting(name, O_WRONLY | O_CREAT | (mode == TextMode::Create ? O_TRUNC : O_APPEND));
  requireRegularFile(fd, name);
  return std::unique_ptr<TextFile>(new TextFile(*this, name, fd));
}

std::unique_ptr<TextFile> FileSystem::claimTextFile(const std::string& path) {
  std::string name = resolveName(path);
  // Readable too, so that a file taken away while it is written can be
  // copied from its descriptor.
  int fd = claimDescriptor(name, O_RDWR);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TextFile>(new TextFile(*this, name, fd));
}

std::unique_ptr<RecordFile> FileSystem::claimRecordFile(const std::string& path, std::size_t recordLength) {
  std::string name = resolveName(path);
  int fd = claimDescriptor(name, O_RDWR);
  if (fd < 0) return nullptr;
  return std::unique_ptr<RecordFile>(new RecordFile(*this, name, fd, recordLength, Access::ReadWrite, 0));
}

std::unique_ptr<TextFile> FileSystem::reopenTextFile(const std::string& path, const FileStatus& claimed) {
  int fd = openForWriting(path, O_RDWR | O_APPEND);
  FileStatus info = requireRegularFile(fd, path);
  if (info.device != claimed.device || info.inode != claimed.inode || info.linkCount != 1) {
    disk_.close(fd);
    fail(error_code::kPathAccessError, FailureDetail::ofReason("use", path, "no longer the file claimed for it"));
  }
  return std::unique_ptr<TextFile>(new TextFile(*this, path, fd));
}

std::unique_ptr<RecordFile> FileSystem::createRecordFile(const std::string& path, std::size_t recordLength) {
  int fd = disk_.open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return nullptr;
    failWithErrno("create", path);
  }
  return std::unique_ptr<RecordFile>(new RecordFile(*this, path, fd, recordLength, Access::ReadWrite, 0));
}

std::unique_ptr<RecordFile> FileSystem::adoptRecordFile(const std::string& path, int fd, std::size_t recordLength) {
  return std::unique_ptr<RecordFile>(new RecordFile(*this, path, fd, recordLength, Access::ReadWrite, 0));
}

void FileSystem::rename(const std::string& from, const std::string& to) {
  if (disk_.rename(from, to) != 0) failWithErrno("rename " + from + " to", to);
}

void FileSystem::syncDirectory(const std::string& directory) {
  if (disk_.syncDirectory(directory) != 0) failWithErrno("sync the directory", directory);
}

std::vector<std::string> FileSystem::listDirectory(const std::string& directory) const {
  std::vector<std::string> names;
  if (disk_.listDirectory(directory, names) != 0) failWithErrno("list the directory", directory);
  return names;
}

int FileSystem::claimDescriptor(const std::string& name, int access) {
  int fd = disk_.open(name, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) return fd;
  if (errno != EEXIST) failWithErrno("create", name);
  // Only an empty regular file of this one name is reused; it is looked at
  // before it is opened, so that no FIFO or device is opened.
  FileStatus seen;
  if (disk_.lstat(name, seen) != 0) {
    if (errno == ENOENT) return -1;
    failWithErrno("look up", name);
  }
  if (seen.kind != FileStatus::Kind::Regular || seen.size != 0 || seen.linkCount != 1) return -1;
  fd = disk_.open(name, access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return -1;
    failWithErrno("open", name);
  }
  FileStatus info;
  if (disk_.fstat(fd, info) != 0) {
    int error = errno;
    disk_.close(fd);
    failWithError(error, "look up", name);
  }
  if (info.kind != FileStatus::Kind::Regular || info.size != 0 || info.linkCount != 1) {
    disk_.close(fd);
    return -1;
  }
  return fd;
}

int FileSystem::openForWriting(const std::string& name, int flags) {
  // Without O_NONBLOCK a FIFO would hold the program at the open; the file
  // is refused after it anyway.
  int fd = disk_.open(name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) failWithErrno("open", name);
  return fd;
}

FileStatus FileSystem::requireRegularFile(int fd, const std::string& name) {
  FileStatus info;
  if (disk_.fstat(fd, info) != 0) {
    int error = errno;
    disk_.close(fd);
    failWithError(error, "look up", name);
  }
  if (info.kind != FileStatus::Kind::Regular) {
    disk_.close(fd);
    fail(error_code::kPathAccessError, notRegular("open", name));
  }
  return info;
}

std::optional<std::uint64_t> FileSystem::fileLength(const std::string& path) const {
  std::optional<FileStatus> info = status(path, Links::Follow);
  if (!info) return std::nullopt;
  if (info->kind == FileStatus::Kind::Directory) fail(error_code::kPathAccessError, notRegular("read", path));
  return info->size;
}

std::optional<FileStatus> FileSystem::status(const std::string& path, Links links) const {
  FileStatus info;
  std::string name = resolveName(path);
  int result = links == Links::Follow ? disk_.stat(name, info) : disk_.lstat(name, info);
  if (result == 0) return info;
  if (errno != ENOENT) failWithErrno("look up", name);
  FileStatus directory;
  if (disk_.stat(directoryOf(name), directory) != 0) failWithErrno("look up", name);
  if (directory.kind != FileStatus::Kind::Directory) failWithError(ENOTDIR, "look up", name);
  return std::nullopt;
}

void FileSystem::remove(const std::string& path) {
  if (disk_.unlink(resolveName(path)) == 0) return;
  if (errno == ENOENT) fail(error_code::kFileNotFound, FailureDetail::ofError("delete", path, ENOENT));
  failWithErrno("delete", path);
}

std::string FileSystem::resolveName(const std::string& path) const {
  FileStatus info;
  if (disk_.lstat(path, info) == 0) return path;
  std::string wanted = baseNameOf(path);
  std::vector<std::string> names;
  if (disk_.listDirectory(directoryOf(path), names) != 0) return path;
  auto found = std::find_if(names.begin(), names.end(),
                            [&](const std::string& name) { return sameNameInAnyCase(name, wanted); });
  if (found == names.end()) return path;
  return path.substr(0, path.size() - wanted.size()) + *found;
}

std::uint64_t FileSystem::freeSpace(const std::string& directory) const {
  std::uint64_t bytes = 0;
  if (disk_.freeSpace(directory, bytes) != 0) failWithErrno("find the free space of", directory);
  return bytes;
}

void FileSystem::closeAll() {
  std::vector<OpenFile*> files = open_;
  for (OpenFile* file : files) {
    try {
      file->close();
    } catch (const Failure&) {
      // Ignored: close all runs while a failure is being handled.
    }
  }
}

std::optional<std::string> FileSystem::openFileThatIs(const FileStatus& file) const {
  for (const OpenFile* open : open_) {
    if (!open->isOpen()) continue;
    try {
      FileStatus status = open->status();
      if (status.device == file.device && status.inode == file.inode) return open->path();
    } catch (const Failure&) {
      // A file the system cannot tell about is no file the asker has.
    }
  }
  return std::nullopt;
}

void FileSystem::flushAll() {
  for (OpenFile* file : open_) {
    try {
      file->flush();
    } catch (const Failure&) {
      // Ignored: see closeAll.
    }
  }
}

void FileSystem::unregisterFile(OpenFile* file) {
  open_.erase(std::remove(open_.begin(), open_.end(), file), open_.end());
}

}  // namespace trevol
