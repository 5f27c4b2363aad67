/*
 * Checks how index records turn into bytes and back, and the classes that read, scan and write
 * them. Most tests lay down a real file in a temporary directory, through one fixture that derives
 * a record's contents from its position, so what comes back can be checked without a stored copy.
 * The reader and scan tests write that file with a plain stream, independent of the index writer.
 * Failures are checked by code, by step or by both, which shows whether an error is charged to the
 * opening, the read or the write.
 */
#include "index/index_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "core/step_numbers.h"
#include "platform/failure.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

using testing::TempDir;

std::string asString(const IndexRecordBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Both directions are compared with literal bytes; a mere round trip would pass even if encoding
// and decoding shared the same mistake.
TEST(IndexRecordLayout, EncodesDoubleRinAndLinkLittleEndian) {
  struct Case {
    IndexRecord record;
    std::string bytes;
  };
  // The explicit length of 12 is needed because the literals contain zero bytes, at which a plain
  // C string would end. In the second case RIN 40000 is 0x9C40 and is stored as 40 9C; link 32768
  // is 0x8000 and is stored as 00 80.
  const Case cases[] = {
      {{1.0, 1, 0}, std::string("\0\0\0\0\0\0\xF0\x3F\x01\x00\x00\x00", 12)},
      {{2.0, 40000, 32768}, std::string("\0\0\0\0\0\0\x00\x40\x40\x9C\x00\x80", 12)},
      {{3.0, 65535, 65535}, std::string("\0\0\0\0\0\0\x08\x40\xFF\xFF\xFF\xFF", 12)},
      // 2^53 - 1, the highest number an index can hold.
      {{std::ldexp(1.0, 53) - 1, 0x1234, 0x00FF}, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x3F\x43\x34\x12\xFF\x00", 12)},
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
  // Replaces the file with `count` records followed by the raw bytes of `trailing`. The assertion
  // at the end leaves only this helper, so a test that calls it still runs on.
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
    // Number 2k + 1 rises with k, so it alone tells positions apart once the 16-bit fields wrap: k
    // = 65537 has RIN 1 and link 7, just as k = 1 has, but number 131075 instead of 3.
    return {static_cast<double>(2 * k + 1), static_cast<Rin>(k), static_cast<Link>(k * 7)};
  }
  // The step given here is the one reads fail in, not the one the opening fails in.
  IndexReader open() { return IndexReader(files_, path(), step_number::kAhnentafelOpenFiles); }

  TempDir dir_;
  FileSystem files_;
};

TEST_F(IndexReaderTest, CountsWholeRecordsOnlyAndDoesNotReadATrailingPart) {
  // The file is 3 * 12 + 5 = 41 bytes long, which makes three whole records.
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
    // Position 0 is not above the record count, so it is not answered with zeros as a position
    // past the end is; the call goes on to the file, which refuses it.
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
  // This scope stays in force to the end of the test. A read puts its own step over it only while
  // it runs, so the last opening below is again charged to kOpen.
  StepScope opening(kOpen);
  IndexReader reader(files_, path(), kRead);
  try {
    reader.read(0);
    FAIL() << "position 0 was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kBadRecordNumber);
    EXPECT_EQ(failure.step(), kRead);
  }
  files_.closeAll();
  try {
    // Position 1 lies within the count taken at opening, so the read has to go to the closed file.
    // A position above 2 would still give zeros without touching it.
    reader.read(1);
    FAIL() << "a closed index was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kBadFileNumber);
    EXPECT_EQ(failure.step(), kRead);
  }
  try {
    IndexReader missing(files_, dir_.file("other.idx"), kRead);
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
  // Strides of 997 records sample the file forwards; the loop after it visits each position
  // backwards.
  for (std::int64_t k = 1; k <= count; k += 997) ASSERT_EQ(reader.read(k), recordAt(k)) << k;
  for (std::int64_t k = count; k >= 1; --k) {
    ASSERT_EQ(reader.read(k).ahnentafel, static_cast<double>(2 * k + 1)) << k;
  }
  EXPECT_EQ(reader.read(count + 1), (IndexRecord{0, 0, 0}));
}

// The search by number: an ascending index by halving, any other record by
// record from the highest position given down; 0 when the number is not
// there.
TEST_F(IndexReaderTest, FindsTheHighestPositionOfANumberFromTheOneGivenDown) {
  struct Case {
    double number;
    std::int64_t highest;
    std::int64_t found;
  };
  // recordAt(k) holds 2k + 1: 3, 5, 7, ..., 201.
  writeRecords(100);
  IndexReader ascending = open();
  // 101 = 2 * 50 + 1 stands at position 50: it is found from 50, as the bound is inclusive, but
  // not from 49. For 4 the halving ends at position 1, whose 3 does not match; for 1 it ends at
  // position 0, which must not be read. A start of 1000 is lowered to the 100 records there are.
  const Case cases[] = {{3, 100, 1}, {201, 100, 100}, {101, 100, 50}, {101, 50, 50},    {101, 49, 0},
                        {4, 100, 0}, {1, 100, 0},     {203, 100, 0},  {201, 1000, 100}, {0, 100, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ascending.findDown(c.number, c.highest, true), c.found) << c.number << " from " << c.highest;
    EXPECT_EQ(ascending.findDown(c.number, c.highest, false), c.found) << c.number << " from " << c.highest;
  }
  // Out of order, the number twice: the higher position below `highest`.
  std::string bytes;
  for (const IndexRecord& r :
       {IndexRecord{1, 1, 0}, IndexRecord{6, 2, 0}, IndexRecord{3, 3, 0}, IndexRecord{6, 4, 0}}) {
    IndexRecordBytes b = encodeIndexRecord(r);
    bytes.append(b.begin(), b.end());
  }
  dir_.write("other.idx", bytes);
  IndexReader unordered(files_, dir_.file("other.idx"));
  EXPECT_EQ(unordered.findDown(6, 4, false), 4);
  // Halving would miss this one: among 1, 6, 3 it ends at position 3, which holds 3, and would
  // answer 0.
  EXPECT_EQ(unordered.findDown(6, 3, false), 2);
  EXPECT_EQ(unordered.findDown(3, 4, false), 3);
  EXPECT_EQ(unordered.findDown(2, 4, false), 0);
}

// The scan gives what the reader gives, across the blocks it reads, and no
// more than the whole records.
TEST_F(IndexReaderTest, AScanGivesEveryWholeRecordInOrder) {
  // The counts lie around the scan's block of 4096 records: one short of it, exactly full, and one
  // record into a second block. 10000 takes three blocks, the last holding 1808 records.
  for (std::int64_t count : {0, 1, 4095, 4096, 4097, 10000}) {
    SCOPED_TRACE(count);
    writeRecords(count, std::string_view("\x01\x02\x03", 3));
    IndexScan scan(files_, path());
    EXPECT_EQ(scan.recordCount(), count);
    std::int64_t read = 0;
    while (scan.more()) {
      ++read;
      ASSERT_EQ(scan.next(), recordAt(read)) << read;
    }
    EXPECT_EQ(read, count);
  }
  try {
    // A scan is given no step of its own, so its failure carries the one set here.
    StepScope scope(StepNumber{7});
    IndexScan missing(files_, dir_.file("other.idx"));
    FAIL() << "a missing index was opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kFileNotFound);
    EXPECT_EQ(failure.step(), StepNumber{7});
  }
}

// A block read gives what record-by-record reads give, past the last whole
// record zeros (the trailing part not taken for one), and fails as a read
// does: in the reader's step, a closed file as "bad file number".
TEST_F(IndexReaderTest, ABlockReadGivesTheRecordsFromItsStartAndZerosBeyond) {
  writeRecords(10, std::string_view("\x01\x02\x03", 3));
  const StepNumber kRead{2};
  IndexReader reader(files_, path(), kRead);
  std::vector<IndexRecord> block(4);
  // From 7 the block of four is filled exactly; from 8 it gets three records and a zero one; from
  // 11, where the trailing bytes begin, only zeros. The same vector serves each pass, so a record
  // left over from the pass before would show.
  for (std::int64_t first : {1, 7, 8, 10, 11, 20}) {
    SCOPED_TRACE(first);
    reader.readRecords(first, block);
    for (std::size_t i = 0; i < block.size(); ++i) {
      std::int64_t position = first + static_cast<std::int64_t>(i);
      EXPECT_EQ(block[i], position <= 10 ? recordAt(position) : IndexRecord{}) << position;
    }
  }
  files_.closeAll();
  try {
    reader.readRecords(1, block);
    FAIL() << "a closed index was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kBadFileNumber);
    EXPECT_EQ(failure.step(), kRead);
  }
}

TEST(AscendingCheck, EveryNumberMustBeAboveTheOneBefore) {
  struct Case {
    std::vector<double> numbers;
    bool ascending;
  };
  // Equal neighbours do not count as ascending. NAN fails because a comparison with it is false.
  // The last case starts below zero and still passes, since the first number is compared with
  // nothing.
  const Case cases[] = {{{}, true},         {{1}, true},     {{1, 2, 3, 6}, true}, {{1, 3, 2}, false},
                        {{1, 2, 2}, false}, {{5, 1}, false}, {{1, NAN, 3}, false}, {{-4, -1, 0.5}, true}};
  for (const Case& c : cases) {
    AscendingCheck check;
    for (double n : c.numbers) check.next(n);
    EXPECT_EQ(check.ascending(), c.ascending) << ::testing::PrintToString(c.numbers);
  }
}

TEST(IndexWriter, AppendsRecordsInTheLayoutAndReadsThemBack) {
  TempDir dir;
  FileSystem files;
  std::unique_ptr<RecordFile> file = files.createRecordFile(dir.file("new.idx"), kIndexRecordLength);
  const StepNumber kWrite{2}, kRead{3};
  IndexWriter writer(*file, kWrite, kRead);
  EXPECT_EQ(writer.recordCount(), 0);
  writer.append({1, 7, 3});
  writer.append({2, 40000, 65535});
  EXPECT_EQ(writer.recordCount(), 2);
  EXPECT_EQ(writer.read(2), (IndexRecord{2, 40000, 65535}));
  EXPECT_EQ(writer.read(1), (IndexRecord{1, 7, 3}));
  // The writer only refers to the file object, which outlives the close; later calls therefore
  // reach a closed file and fail in their own steps.
  file->close();
  EXPECT_EQ(dir.read("new.idx"),
            asString(encodeIndexRecord({1, 7, 3})) + asString(encodeIndexRecord({2, 40000, 65535})));
  try {
    writer.read(1);
    FAIL() << "a closed index was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), kRead);
  }
  try {
    writer.append({3, 1, 1});
    FAIL() << "a closed index was written";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), kWrite);
  }
}

}  // namespace
}  // namespace trevol
