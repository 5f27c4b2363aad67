#include "platform/record_file.h"

#include <algorithm>

#include "platform/failure.h"

namespace trevol {
namespace {

constexpr std::size_t kReadWindowBytes = 64 * 1024;
// Files to be read into memory are read whole up to this size: the PAF
// files hold a few megabytes at most. A larger file in their place is read
// through the window, so that memory does not grow with it.
constexpr std::uint64_t kLargestInMemoryFile = 16 * 1024 * 1024;

}  // namespace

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
    std::memcpy(out.data(), readWindow_.get() + (offset - readWindowStart_), out.size());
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
      std::memcpy(out.data(), readWindow_.get() + (offset - readWindowStart_), count);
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
  // much of it holds the file. It is not cleared: only what a read fills is
  // ever touched, so a small file costs the memory of its own bytes.
  auto bytes = static_cast<std::size_t>(windowBytes);
  if (!readWindow_) readWindow_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
  readWindowStart_ = offset / windowBytes * windowBytes;
  readWindowLength_ = 0;
  readWindowLength_ =
      readAll(disk(), fd(), std::span<std::uint8_t>(readWindow_.get(), bytes), readWindowStart_, path());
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

}  // namespace trevol
