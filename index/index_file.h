#pragma once
// The index file of a base individual's ancestors: a sequence of 12-byte
// records without a header, in strictly increasing Ahnentafel order, record 1
// the base individual.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "paf/records.h"
#include "platform/file_system.h"
#include "platform/record_file.h"

namespace trevol {

inline constexpr std::size_t kIndexRecordLength = 12;
// Every Ahnentafel number the builder writes is a whole number from 1 to
// kLargestAhnentafelNumber, exact in the double that holds it.

// One ancestor: bytes 1-8 the Ahnentafel number (IEEE-754 double,
// little-endian), bytes 9-10 the RIN, bytes 11-12 the family link (both
// unsigned 16-bit, little-endian).
struct IndexRecord {
  double ahnentafel = 0;
  Rin rin = 0;
  // For the base individual its own marriage; for every other ancestor the
  // family of this person and the other parent.
  Link family = 0;

  bool operator==(const IndexRecord&) const = default;
};

using IndexRecordBytes = std::array<std::uint8_t, kIndexRecordLength>;

// The record is little-endian: on a little-endian machine its fields are
// the bytes of the values themselves, copied whole.
inline constexpr bool kIndexBytesAreNative = std::endian::native == std::endian::little;

// Inline, as decoding is: the builder encodes every record it writes.
inline IndexRecordBytes encodeIndexRecord(const IndexRecord& record) {
  IndexRecordBytes bytes{};
  auto bits = std::bit_cast<std::uint64_t>(record.ahnentafel);
  if constexpr (kIndexBytesAreNative) {
    std::memcpy(&bytes[0], &bits, 8);
    std::memcpy(&bytes[8], &record.rin, 2);
    std::memcpy(&bytes[10], &record.family, 2);
    return bytes;
  }
  for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
  for (int i = 0; i < 2; ++i) {
    bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(record.rin >> (8 * i));
    bytes[10 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(record.family >> (8 * i));
  }
  return bytes;
}
// Reads the first 12 bytes of `bytes`, which holds at least that many.
// Inline: a pass over the whole index decodes tens of millions of records.
inline IndexRecord decodeIndexRecord(std::span<const std::uint8_t> bytes) {
  std::uint64_t bits = 0;
  IndexRecord record;
  if constexpr (kIndexBytesAreNative) {
    std::memcpy(&bits, &bytes[0], 8);
    std::memcpy(&record.rin, &bytes[8], 2);
    std::memcpy(&record.family, &bytes[10], 2);
  } else {
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[static_cast<std::size_t>(i)];
    record.rin = static_cast<Rin>(bytes[8] | (bytes[9] << 8));
    record.family = static_cast<Link>(bytes[10] | (bytes[11] << 8));
  }
  record.ahnentafel = std::bit_cast<double>(bits);
  return record;
}

// Whether every number is above the one before it, as in every index the
// builder writes, told one record at a time in file order.
class AscendingCheck {
 public:
  void next(double ahnentafel) {
    if (seen_ && !(ahnentafel > previous_)) ascending_ = false;
    previous_ = ahnentafel;
    seen_ = true;
  }
  bool ascending() const { return ascending_; }

 private:
  double previous_ = 0;
  bool seen_ = false;
  bool ascending_ = true;
};

// The index opened read-only for the charts. Reading goes through the
// record file's buffering, so memory does not grow with the index.
class IndexReader {
 public:
  // A missing index file is the failure "file not found". Reads fail in
  // the step in force, or in `readStep` for a chart that reads the index
  // among other files, each read a step of its own.
  IndexReader(FileSystem& files, const std::string& path) : IndexReader(files, path, StepNumber{0}) {}
  IndexReader(FileSystem& files, const std::string& path, StepNumber readStep);

  // The whole records of the file; a trailing part shorter than a record
  // is not counted and not read.
  std::int64_t recordCount() const { return count_; }
  // Record `position` (1-based); past the last whole record it reads as
  // zeros. A position of 0 or below is the failure "bad record number".
  // A record the read window holds is decoded from there, inline: the
  // charts read the index record by record.
  IndexRecord read(std::int64_t position) const {
    if (position > count_) return IndexRecord{};
    if (const std::uint8_t* bytes = file_->bufferedRecord(position)) {
      return decodeIndexRecord(std::span<const std::uint8_t>(bytes, kIndexRecordLength));
    }
    return readFromFile(position);
  }
  // The records from `first` on, as many as `out` holds, read from the
  // disk in one go (past the last whole record they read as zeros): for a
  // pass over the index in blocks of the caller's.
  void readRecords(std::int64_t first, std::span<IndexRecord> out) const;
  // The highest position from `highest` down that holds the number; 0 when
  // none does. An ascending index (see AscendingCheck) is searched by
  // halving the positions; any other is read down record by record.
  std::int64_t findDown(double number, std::int64_t highest, bool ascending) const;

 private:
  IndexRecord readFromFile(std::int64_t position) const;

  StepNumber readStep_;
  std::unique_ptr<RecordFile> file_;
  // Read-only, so its length is that of the file when it was opened.
  std::int64_t count_;
  // The bytes of readRecords(), kept for the next block.
  mutable std::vector<std::uint8_t> blockBytes_;
};

// The records of an index read once in file order, many at a time: for a
// pass over the whole index, at a fraction of the cost of reading each
// record by its position. Memory stays one block whatever the index holds.
class IndexScan {
 public:
  // A missing index file is the failure "file not found"; every failure is
  // in the step in force.
  IndexScan(FileSystem& files, const std::string& path);

  // The whole records of the file, as IndexReader counts them.
  std::int64_t recordCount() const { return count_; }
  // Whether a record is left to read.
  bool more() const { return position_ < count_; }
  // The next record; only while more() says so.
  const IndexRecord& next() {
    if (inBlock_ == records_.size()) readBlock();
    ++position_;
    return records_[inBlock_++];
  }

 private:
  void readBlock();

  std::unique_ptr<RecordFile> blocks_;
  std::vector<std::uint8_t> bytes_;
  // The records of the block read last, decoded.
  std::vector<IndexRecord> records_;
  std::size_t inBlock_ = 0;
  std::int64_t count_ = 0;
  std::int64_t position_ = 0;
};

// A new index written record after record, from the base on. The records
// already written can be read back: the builder's work queue is the index
// itself.
class IndexWriter {
 public:
  // `file` is empty and open for reading and writing; a failed write
  // fails in `writeStep`, a failed read in `readStep` (a step of 0: the
  // step in force).
  IndexWriter(RecordFile& file, StepNumber writeStep = {0}, StepNumber readStep = {0})
      : file_(file), writeStep_(writeStep), readStep_(readStep) {}

  // Inline, with the record file's buffering: the builder appends and
  // reads back every record of the index.
  void append(const IndexRecord& record) {
    IndexRecordBytes bytes = encodeIndexRecord(record);
    StepScope scope(writeStep_);
    file_.write(nextPosition_, bytes);
    ++nextPosition_;
  }
  IndexRecord read(std::int64_t position) const {
    if (const std::uint8_t* bytes = file_.bufferedRecord(position)) {
      return decodeIndexRecord(std::span<const std::uint8_t>(bytes, kIndexRecordLength));
    }
    IndexRecordBytes bytes{};
    StepScope scope(readStep_);
    file_.read(position, bytes);
    return decodeIndexRecord(bytes);
  }
  // The records appended so far.
  std::int64_t recordCount() const { return nextPosition_ - 1; }

 private:
  RecordFile& file_;
  StepNumber writeStep_;
  StepNumber readStep_;
  std::int64_t nextPosition_ = 1;
};

}  // namespace trevol
