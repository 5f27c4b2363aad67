// The index reader on any file: the record count, every record in both
// directions as the charts read them, and the records past the end.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/step_numbers.h"
#include "fuzz/fuzz_input.h"
#include "index/index_file.h"
#include "testing/temp_dir.h"

namespace {

using namespace trevol;

// Caps the records compared with their bytes, so a long input stays quick; the count and the read
// past the end still cover the whole file.
constexpr std::int64_t kRecordsVisited = 256;

bool sameRecord(const IndexRecord& a, const IndexRecord& b) {
  // A stored NaN is kept bit for bit; it equals nothing, itself included.
  return std::bit_cast<std::uint64_t>(a.ahnentafel) == std::bit_cast<std::uint64_t>(b.ahnentafel) && a.rin == b.rin &&
         a.family == b.family;
}

void checkRecords(const IndexReader& index, const std::uint8_t* data, std::size_t size) {
  std::int64_t count = index.recordCount();
  // The division drops a cut record at the end: with 12-byte records, 30 bytes count as 2.
  if (count != static_cast<std::int64_t>(size / kIndexRecordLength))
    fuzz::violated("record count " + std::to_string(count) + " for " + std::to_string(size) + " bytes");
  std::int64_t last = std::min(count, kRecordsVisited);
  // Positions start at 1, so position p begins at byte (p - 1) * kIndexRecordLength. The loop runs
  // downwards and is skipped when the file holds no whole record.
  for (std::int64_t position = last; position >= 1; --position) {
    IndexRecord stored = decodeIndexRecord({data + (position - 1) * kIndexRecordLength, kIndexRecordLength});
    if (!sameRecord(index.read(position), stored)) fuzz::violated("record read differs from its bytes");
    IndexRecordBytes again = encodeIndexRecord(stored);
    if (std::memcmp(again.data(), data + (position - 1) * kIndexRecordLength, again.size()) != 0) {
      fuzz::violated("a record does not encode back to its bytes");
    }
  }
  // With 30 bytes this is position 3, where 6 stray bytes remain: they must not show through as
  // part of a record.
  if (!sameRecord(index.read(count + 1), IndexRecord{})) fuzz::violated("a record past the end is not zero");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing::TempDir dir;
  dir.write("trevol.idx", std::string_view(reinterpret_cast<const char*>(data), size));
  FileSystem files;
  StepScope scope(step_number::kDescendantReadIndex);
  IndexReader index(files, dir.file("trevol.idx"));
  checkRecords(index, data, size);
  // Position 0 must throw, unlike the position past the end, which reads as zeros. A read that
  // returns reaches the violation below it.
  try {
    index.read(0);
    fuzz::violated("record 0 was read");
  } catch (const Failure& failure) {
    if (failure.code() != error_code::kBadRecordNumber) fuzz::violated("record 0 failed with another code");
  }
  return 0;
}
