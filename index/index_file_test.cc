#include "index/index_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/failure.h"
#include "core/step_numbers.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

using testing::TempDir;

std::string asString(const IndexRecordBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(IndexRecordLayout, EncodesDoubleRinAndLinkLittleEndian) {
  struct Case {
    IndexRecord record;
    std::string bytes;
  };
  const Case cases[] = {
      {{1.0, 1, 0}, std::string("\0\0\0\0\0\0\xF0\x3F\x01\x00\x00\x00", 12)},
      {{2.0, 40000, 32768}, std::string("\0\0\0\0\0\0\x00\x40\x40\x9C\x00\x80", 12)},
      {{3.0, 65535, 65535}, std::string("\0\0\0\0\0\0\x08\x40\xFF\xFF\xFF\xFF", 12)},
      // 2^53 - 1, the highest number an index can hold.
      {{std::ldexp(1.0, 53) - 1, 0x1234, 0x00FF},
       std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x3F\x43\x34\x12\xFF\x00", 12)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asString(encodeIndexRecord(c.record)), c.bytes) << c.record.ahnentafel;
    IndexRecordBytes bytes;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin());
    EXPECT_EQ(decodeIndexRecord(bytes), c.record) << c.record.ahnentafel;
  }
}

class IndexReaderTest : public ::testing::Test {
 protected:
  std::string path() const { return dir_.file("trevol.idx"); }
  void writeRecords(std::int64_t count, std::string_view trailing = {}) {
    std::ofstream out(path(), std::ios::binary | std::ios::trunc);
    for (std::int64_t k = 1; k <= count; ++k) {
      IndexRecordBytes bytes = encodeIndexRecord(recordAt(k));
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    out.write(trailing.data(), static_cast<std::streamsize>(trailing.size()));
    ASSERT_TRUE(out.good());
  }
  // Distinct contents for every position, the RIN and link wrapping.
  static IndexRecord recordAt(std::int64_t k) {
    return {static_cast<double>(2 * k + 1), static_cast<Rin>(k), static_cast<Link>(k * 7)};
  }
  IndexReader open() { return IndexReader(files_, path(), step_number::kAhnentafelOpenFiles); }

  TempDir dir_;
  FileSystem files_;
};

TEST_F(IndexReaderTest, CountsWholeRecordsOnlyAndDoesNotReadATrailingPart) {
  writeRecords(3, std::string_view("\x01\x02\x03\x04\x05", 5));
  IndexReader reader = open();
  EXPECT_EQ(reader.recordCount(), 3);
  for (std::int64_t k = 1; k <= 3; ++k) EXPECT_EQ(reader.read(k), recordAt(k)) << k;
  // Nothing of the trailing five bytes is taken for a record.
  EXPECT_EQ(reader.read(4), (IndexRecord{0, 0, 0}));
}

TEST_F(IndexReaderTest, AnEmptyIndexHasNoRecords) {
  writeRecords(0);
  IndexReader reader = open();
  EXPECT_EQ(reader.recordCount(), 0);
  EXPECT_EQ(reader.read(1), (IndexRecord{0, 0, 0}));
}

TEST_F(IndexReaderTest, PositionZeroFailsAndAMissingIndexIsNotFound) {
  writeRecords(1);
  IndexReader reader = open();
  try {
    reader.read(0);
    FAIL() << "position 0 was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kBadRecordNumber);
    EXPECT_EQ(failure.step(), step_number::kAhnentafelOpenFiles);
  }
  try {
    IndexReader missing(files_, dir_.file("other.idx"), step_number::kFinderOpenFiles);
    FAIL() << "a missing index was opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kFileNotFound);
  }
}

TEST_F(IndexReaderTest, AReadReportsItsOwnStepAndTheOpeningItsOwn) {
  writeRecords(2);
  const StepNumber kOpen{1}, kRead{2};
  IndexReader reader(files_, path(), kOpen, kRead);
  try {
    reader.read(0);
    FAIL() << "position 0 was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kBadRecordNumber);
    EXPECT_EQ(failure.step(), kRead);
  }
  files_.closeAll();
  try {
    reader.read(1);
    FAIL() << "a closed index was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kBadFileNumber);
    EXPECT_EQ(failure.step(), kRead);
  }
  try {
    IndexReader missing(files_, dir_.file("other.idx"), kOpen, kRead);
    FAIL() << "a missing index was opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), kOpen);
  }
}

// An index larger than the files that are mapped whole is read through a
// window; forwards and backwards reads must see the same records.
TEST_F(IndexReaderTest, ReadsALargeIndexForwardsAndBackwards) {
  const std::int64_t count = 1'500'000;  // 18 MB
  writeRecords(count);
  IndexReader reader = open();
  ASSERT_EQ(reader.recordCount(), count);
  for (std::int64_t k = 1; k <= count; k += 997) ASSERT_EQ(reader.read(k), recordAt(k)) << k;
  for (std::int64_t k = count; k >= 1; --k) {
    ASSERT_EQ(reader.read(k).ahnentafel, static_cast<double>(2 * k + 1)) << k;
  }
  EXPECT_EQ(reader.read(count + 1), (IndexRecord{0, 0, 0}));
}

}  // namespace
}  // namespace trevol
