#include "index/index_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace trevol {
namespace {

static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559,
              "the Ahnentafel number is stored as an IEEE-754 double");

}  // namespace

IndexReader::IndexReader(FileSystem& files, const std::string& path, StepNumber readStep)
    : readStep_(readStep),
      file_(files.openRecordFile(path, kIndexRecordLength, Access::ReadOnly)),
      count_(file_->recordCount()) {}

IndexRecord IndexReader::readFromFile(std::int64_t position) const {
  IndexRecordBytes bytes{};
  StepScope scope(readStep_);
  file_->read(position, bytes);
  return decodeIndexRecord(bytes);
}

void IndexReader::readRecords(std::int64_t first, std::span<IndexRecord> out) const {
  blockBytes_.resize(out.size() * kIndexRecordLength);
  {
    StepScope scope(readStep_);
    file_->readRecords(first, blockBytes_);
  }
  // A trailing part shorter than a record is never taken for one.
  std::int64_t whole = std::clamp<std::int64_t>(count_ - first + 1, 0, static_cast<std::int64_t>(out.size()));
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<std::int64_t>(i) < whole
                 ? decodeIndexRecord(std::span<const std::uint8_t>(blockBytes_).subspan(i * kIndexRecordLength))
                 : IndexRecord{};
  }
}

std::int64_t IndexReader::findDown(double number, std::int64_t highest, bool ascending) const {
  // Past the last record the index reads as zeros, which no search looks for.
  highest = std::min(highest, recordCount());
  if (!ascending) {
    for (; highest >= 1; --highest) {
      if (read(highest).ahnentafel == number) return highest;
    }
    return 0;
  }
  // The first position from `highest` down whose number is not above the
  // one looked for: the number itself, or it is not there.
  std::int64_t low = 1;
  std::int64_t high = highest;
  while (low <= high) {
    std::int64_t middle = low + (high - low) / 2;
    if (read(middle).ahnentafel > number) {
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return high >= 1 && read(high).ahnentafel == number ? high : 0;
}

namespace {

// The records an IndexScan reads at a time: one read window of the file.
constexpr std::int64_t kRecordsPerBlock = 4096;
constexpr std::size_t kBlockBytes = kRecordsPerBlock * kIndexRecordLength;

}  // namespace

IndexScan::IndexScan(FileSystem& files, const std::string& path)
    : blocks_(files.openRecordFile(path, kBlockBytes, Access::ReadOnly)),
      bytes_(kBlockBytes),
      count_(static_cast<std::int64_t>(blocks_->lengthBytes() / kIndexRecordLength)) {}

void IndexScan::readBlock() {
  blocks_->read(position_ / kRecordsPerBlock + 1, bytes_);
  // A block that reaches past the end of the file reads as zeros there;
  // nothing of it beyond the last whole record is taken.
  auto records = static_cast<std::size_t>(std::min(kRecordsPerBlock, count_ - position_));
  records_.resize(records);
  for (std::size_t i = 0; i < records; ++i) {
    records_[i] = decodeIndexRecord(std::span(bytes_).subspan(i * kIndexRecordLength));
  }
  inBlock_ = 0;
}

}  // namespace trevol
