#pragma once
// Fixed-length record files.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/open_file.h"

namespace trevol {

// ReadOnlyInMemory reads the whole file into memory when it is opened: for
// small files read at random (the PAF files), which then stay whole whatever
// another program does to them on disk.
enum class Access { ReadOnly, ReadOnlyInMemory, ReadWrite };

// A file of fixed-length records; record 1 starts at byte 0. A file read
// into memory is read from there; other files are buffered (a read-write
// file for writing too, and reads see records not yet flushed).
class RecordFile final : public OpenFile {
 public:
  ~RecordFile() override;

  std::size_t recordLength() const { return recordLength_; }
  // Reads record k (k >= 1) into `out`, which holds recordLength() bytes.
  // Bytes beyond the end of the file read as zero. A record number of 0
  // or below is the failure "bad record number".
  void read(std::int64_t k, std::span<std::uint8_t> out) {
    if (const std::uint8_t* bytes = bufferedRecord(k)) {
      std::memcpy(out.data(), bytes, recordLength_);
      return;
    }
    readThroughBuffers(k, out);
  }
  // Record k where the bytes already in memory hold it whole (the file's
  // contents, or the read window) and nothing written waits for it; null
  // where read() has to do more. Nothing here can fail: the hot path of
  // every read, kept inline.
  const std::uint8_t* bufferedRecord(std::int64_t k) const {
    if (k <= 0 || !isOpen()) return nullptr;
    std::uint64_t offset = static_cast<std::uint64_t>(k - 1) * recordLength_;
    std::uint64_t end = offset + recordLength_;
    if (!pending_.empty()) {
      // Bytes written and not yet on disk take the place of the disk's.
      std::uint64_t pendingEnd = pendingStart_ + pending_.size();
      if (offset >= pendingStart_ && end <= pendingEnd) return pending_.data() + (offset - pendingStart_);
      if (offset < pendingEnd && pendingStart_ < end) return nullptr;
    }
    if (inMemory_) return end <= diskLength_ ? contents_.data() + offset : nullptr;
    if (offset < readWindowStart_ || end > readWindowStart_ + readWindowLength_) return nullptr;
    return readWindow_.get() + (offset - readWindowStart_);
  }
  // Reads the records from k on into `out` (whole records, as many as it
  // holds) as read() does, but from the disk straight into `out` when no
  // bytes written wait for them: for passes over a large file in blocks of
  // the caller's, with no copy through the read window.
  void readRecords(std::int64_t k, std::span<std::uint8_t> out);
  void write(std::int64_t k, std::span<const std::uint8_t> record) {
    if (!appendToPending(k, record)) writeThroughBuffers(k, record);
  }
  // Writes the whole records of `records` from k on, as write() would one
  // by one, in one copy into the buffer.
  void writeRecords(std::int64_t k, std::span<const std::uint8_t> records);
  std::uint64_t lengthBytes() const;
  // The number of whole records.
  std::int64_t recordCount() const { return static_cast<std::int64_t>(lengthBytes() / recordLength_); }
  // Writes what is buffered and waits until the file's bytes are on disk.
  void sync();

 private:
  friend class FileSystem;
  RecordFile(FileSystem& files, std::string path, int fd, std::size_t recordLength, Access access,
             std::uint64_t length);
  void flushBuffers() override;
  void appendCopied(std::span<const std::uint8_t> bytes) override;
  void readThroughBuffers(std::int64_t k, std::span<std::uint8_t> out);
  void writeThroughBuffers(std::int64_t k, std::span<const std::uint8_t> record);
  // Bytes of whole records from record k on, at most kPendingBytes, into
  // the bytes waiting for the disk (flushed first where they do not join).
  void bufferWrite(std::int64_t k, std::span<const std::uint8_t> records);
  // Record k appended to the bytes written and not yet on disk, where it
  // follows them and they have room: how a file written in order takes
  // every record but the first of each buffer, kept inline. Nothing here
  // can fail; false where write() has to do more.
  bool appendToPending(std::int64_t k, std::span<const std::uint8_t> record) {
    if (pending_.empty() || !isOpen()) return false;
    std::uint64_t offset = static_cast<std::uint64_t>(k - 1) * recordLength_;
    if (k <= 0 || offset != pendingStart_ + pending_.size() || pending_.size() + recordLength_ > kPendingBytes) {
      return false;
    }
    pending_.insert(pending_.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(recordLength_));
    return true;
  }
  // The bytes written and kept before they go to the disk together.
  static constexpr std::size_t kPendingBytes = 256 * 1024;
  void readBytes(std::uint64_t offset, std::span<std::uint8_t> out);
  void fillReadWindow(std::uint64_t offset);

  std::size_t recordLength_;
  Access access_;
  std::uint64_t diskLength_;
  // A file read into memory: its bytes.
  std::vector<std::uint8_t> contents_;
  bool inMemory_ = false;
  // Other files: a window of bytes read from disk, and one contiguous
  // run of bytes written but not yet on disk.
  std::unique_ptr<std::uint8_t[]> readWindow_;
  std::size_t readWindowLength_ = 0;
  std::uint64_t readWindowStart_ = 0;
  std::vector<std::uint8_t> pending_;
  std::uint64_t pendingStart_ = 0;
};

}  // namespace trevol
