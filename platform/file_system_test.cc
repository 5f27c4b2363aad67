// FileSystem over the in-memory disk: the errors of the system calls become
// the failure codes of the diagnostic line, in the step in force, and
// no descriptor is left open after a failure.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/record_file.h"
#include "testing/memory_disk.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

using testing::DiskFault;
using testing::DiskOperation;

constexpr StepNumber kStep{316};

// Every failure is in the step in force, whichever file call raised it.
ErrorCode failureCodeOf(const std::function<void()>& action) {
  StepScope scope(kStep);
  try {
    action();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), kStep);
    return failure.code();
  }
  ADD_FAILURE() << "no failure";
  return ErrorCode{0};
}

TEST(FilesOnAFaultyDisk, EachErrorOfEachCallBecomesItsFailureCodeAndNoDescriptorStaysOpen) {
  struct Case {
    DiskOperation operation;
    int error;
    ErrorCode code;
  };
  const Case cases[] = {
      {DiskOperation::Write, ENOSPC, error_code::kDiskFull},
      {DiskOperation::Write, EIO, error_code::kDeviceIoError},
      {DiskOperation::Open, EACCES, error_code::kPermissionDenied},
      {DiskOperation::Open, EROFS, error_code::kPermissionDenied},
      {DiskOperation::Open, EMFILE, error_code::kTooManyFiles},
      {DiskOperation::Status, EIO, error_code::kDeviceIoError},
      {DiskOperation::Close, EIO, error_code::kDeviceIoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("operation " + std::to_string(static_cast<int>(c.operation)) + ", errno " + std::to_string(c.error));
    testing::MemoryDisk disk;
    disk.makeDirectory("/paf");
    disk.addFault({c.operation, "trevol.idx", c.error});
    FileSystem files(disk);
    ErrorCode code = failureCodeOf([&] {
      auto file = files.openRecordFile("/paf/trevol.idx", 12, Access::ReadWrite);
      file->write(1, std::vector<std::uint8_t>(12, 7));
      file->close();
    });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(disk.openDescriptors(), 0u);
    EXPECT_EQ(files.openCount(), 0u);
  }
}

TEST(FilesOnAFaultyDisk, AFaultStrikesAfterItsSucceedingCallsAndOnlyForItsFailingCalls) {
  testing::MemoryDisk disk;
  disk.makeDirectory("/d");
  disk.addFault({DiskOperation::Open, "LIST", EIO, 2, 1});
  FileSystem files(disk);
  std::vector<bool> failed;
  for (int i = 0; i < 4; ++i) {
    try {
      files.openTextFile("/d/LIST.DAT", TextMode::Append)->writeLine("x");
      failed.push_back(false);
    } catch (const Failure&) {
      failed.push_back(true);
    }
  }
  EXPECT_EQ(failed, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(disk.readFile("/d/LIST.DAT"), "x\r\nx\r\nx\r\n");
}

TEST(FilesOnAFaultyDisk, ADiskThatFillsUpInTheMiddleOfARecordKeepsOnlyWholeRecords) {
  testing::MemoryDisk disk;
  disk.makeDirectory("/paf");
  disk.setCapacity(4 * 12 + 6);
  FileSystem files(disk);
  auto file = files.openRecordFile("/paf/trevol.idx", 12, Access::ReadWrite);
  for (std::int64_t k = 1; k <= 6; ++k) file->write(k, std::vector<std::uint8_t>(12, static_cast<std::uint8_t>(k)));
  EXPECT_EQ(failureCodeOf([&] { file->close(); }), error_code::kDiskFull);
  std::string expected;
  for (char k = 1; k <= 4; ++k) expected += std::string(12, k);
  EXPECT_EQ(disk.readFile("/paf/trevol.idx"), expected);
  EXPECT_EQ(disk.openDescriptors(), 0u);
}

TEST(FilesOnAFaultyDisk, FreeSpaceIsWhatTheFileSystemCanStillHold) {
  testing::MemoryDisk disk;
  disk.makeDirectory("/paf");
  disk.writeFile("/paf/indiv2.dat", std::string(100, 'x'));
  disk.setCapacity(1000);
  FileSystem files(disk);
  EXPECT_EQ(files.freeSpace("/paf"), 900u);
  EXPECT_EQ(disk.freeSpaceAsked(), std::vector<std::string>{"/paf"});
  disk.addFault({DiskOperation::FreeSpace, "/paf", EIO});
  EXPECT_EQ(failureCodeOf([&] { files.freeSpace("/paf"); }), error_code::kDeviceIoError);

  testing::TempDir real;
  FileSystem realFiles;
  EXPECT_GT(realFiles.freeSpace(real.path()), 0u);
  EXPECT_EQ(failureCodeOf([&] { realFiles.freeSpace(real.file("missing")); }), error_code::kPathNotFound);
}

// A block read lands in the caller's buffer: the disk's bytes, zeros past
// the end, bytes written and not yet flushed in place of the disk's, and a
// failed read as the failure of the file's step.
TEST(FilesOnAFaultyDisk, ABlockOfRecordsIsReadAsRecordByRecordReadsWould) {
  testing::MemoryDisk disk;
  disk.makeDirectory("/paf");
  disk.writeFile("/paf/f", "aabbccd");
  FileSystem files(disk);
  std::unique_ptr<RecordFile> file = files.openRecordFile("/paf/f", 2, Access::ReadWrite);
  std::vector<std::uint8_t> block(6, 'x');
  file->readRecords(2, block);
  EXPECT_EQ(std::string(block.begin(), block.end()), std::string("bbccd\0", 6));
  file->write(3, std::vector<std::uint8_t>{'Z', 'Z'});
  file->readRecords(2, block);
  EXPECT_EQ(std::string(block.begin(), block.end()), std::string("bbZZd\0", 6));
  EXPECT_EQ(failureCodeOf([&] { file->readRecords(0, block); }), error_code::kBadRecordNumber);
  std::unique_ptr<RecordFile> reader = files.openRecordFile("/paf/f", 2, Access::ReadOnly);
  disk.addFault({DiskOperation::Read, "/paf/f", EIO});
  EXPECT_EQ(failureCodeOf([&] { reader->readRecords(1, block); }), error_code::kDeviceIoError);
}

// A run of records written at once lands as the same records written one
// by one would: over the disk's bytes, joined to the bytes not yet written
// and read back from them before any flush, whole records only, and a run
// longer than the write buffer whole as well.
TEST(FilesOnAFaultyDisk, ARunOfRecordsIsWrittenAsRecordByRecordWritesWould) {
  struct Case {
    const char* what;
    std::int64_t first;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"inside the file", 2, 6},
      {"past its end", 5, 8},
      {"not whole records", 3, 5},
      {"longer than the write buffer", 1, 600 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> run(c.bytes);
    for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<std::uint8_t>('A' + i % 26);
    std::string expected;
    for (bool oneByOne : {true, false}) {
      testing::MemoryDisk disk;
      disk.makeDirectory("/paf");
      disk.writeFile("/paf/f", "aabbccdd");
      FileSystem files(disk);
      std::unique_ptr<RecordFile> file = files.openRecordFile("/paf/f", 2, Access::ReadWrite);
      file->write(1, std::vector<std::uint8_t>{'Y', 'Y'});
      if (oneByOne) {
        for (std::size_t at = 0; at + 2 <= run.size(); at += 2) {
          file->write(c.first + static_cast<std::int64_t>(at / 2), std::span(run).subspan(at, 2));
        }
      } else {
        file->writeRecords(c.first, run);
      }
      std::vector<std::uint8_t> back(2);
      file->read(c.first, back);
      EXPECT_EQ(std::string(back.begin(), back.end()), std::string(run.begin(), run.begin() + 2));
      file->close();
      if (oneByOne) {
        expected = disk.readFile("/paf/f");
      } else {
        EXPECT_EQ(disk.readFile("/paf/f"), expected);
      }
    }
  }
}

TEST(FilesOnAFaultyDisk, NamesDifferingOnlyInCaseAreFoundThroughTheDirectoryListing) {
  testing::MemoryDisk disk;
  disk.makeDirectory("/paf");
  disk.writeFile("/paf/INDIV2.DAT", "bytes");
  FileSystem files(disk);
  EXPECT_EQ(files.resolveName("/paf/indiv2.dat"), "/paf/INDIV2.DAT");
  EXPECT_EQ(files.fileLength("/paf/indiv2.dat"), 5u);
  disk.addFault({DiskOperation::ListDirectory, "/paf", EIO});
  EXPECT_EQ(files.resolveName("/paf/indiv2.dat"), "/paf/indiv2.dat") << "an unreadable directory: the name as typed";
}

}  // namespace
}  // namespace trevol
