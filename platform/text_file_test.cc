// Text files: CR LF line ends and the column rule counted in the line being
// written.

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/text_file.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

TEST(TextFileColumns, MoveToColumnPadsDoesNothingAtTheColumnAndStartsANewLineWhenBeyond) {
  testing::TempDir dir;
  FileSystem files;
  auto file = files.openTextFile(dir.file("CHART00.DAT"), TextMode::Create);
  // Columns count from 1, so after these two characters the next one goes to column 3.
  file->print("ab");
  file->moveToColumn(5);  // pads columns 3 and 4
  EXPECT_EQ(file->column(), 5);
  file->moveToColumn(5);  // already there: nothing
  // Printed from column 5, these two leave the position at column 7, so column 3 can only be
  // reached on a new line.
  file->print("cd");
  file->moveToColumn(3);  // beyond it: a new line, then padding
  file->print("e");
  file->endLine();
  // The line end has set the column back to 1, so this move writes nothing.
  file->moveToColumn(1);
  file->print("f");
  file->endLine();
  // Nothing was printed since the last line end, so this one leaves an empty line.
  file->endLine();
  file->close();
  EXPECT_EQ(dir.read("CHART00.DAT"), "ab  cd\r\n  e\r\nf\r\n\r\n");
}

// Lines of every length, some longer than the buffer, reach the disk
// whole and in order: what is on disk at any moment ends with a line end.
TEST(TextFileBuffering, LinesOfAnyLengthReachTheDiskWholeAndInOrder) {
  testing::TempDir dir;
  FileSystem files;
  auto file = files.openTextFile(dir.file("CHART00.DAT"), TextMode::Create);
  const std::size_t lengths[] = {0, 1, 79, 200, 5000, 70000, 150000, 3};
  std::string expected;
  for (int round = 0; round < 4; ++round) {
    for (std::size_t length : lengths) {
      SCOPED_TRACE("round " + std::to_string(round) + ", a line of " + std::to_string(length));
      std::string line(length, static_cast<char>('a' + (expected.size() % 26)));
      file->writeLine(line);
      expected += line + "\r\n";
      std::string onDisk = dir.read("CHART00.DAT");
      EXPECT_EQ(onDisk, expected.substr(0, onDisk.size()));
      if (!onDisk.empty()) {
        EXPECT_EQ(onDisk.substr(onDisk.size() - 2), "\r\n");
      }
    }
  }
  file->close();
  EXPECT_EQ(dir.read("CHART00.DAT"), expected);
}

TEST(TextFileModes, CreateEmptiesTheFileAndAppendAddsToIt) {
  testing::TempDir dir;
  dir.write("LIST.DAT", "old\r\n");
  FileSystem files;
  auto appended = files.openTextFile(dir.file("LIST.DAT"), TextMode::Append);
  // The blanks around 7 are kept, and writeLine puts CR LF after them.
  appended->writeLine(" 7 ");
  appended->close();
  EXPECT_EQ(dir.read("LIST.DAT"), "old\r\n 7 \r\n");
  auto created = files.openTextFile(dir.file("LIST.DAT"), TextMode::Create);
  created->writeLine("new");
  created->close();
  EXPECT_EQ(dir.read("LIST.DAT"), "new\r\n");
}

TEST(TextFileModes, AFileClosedByCloseAllFailsWithBadFileNumber) {
  testing::TempDir dir;
  FileSystem files;
  auto file = files.openTextFile(dir.file("CHART00.DAT"), TextMode::Create);
  file->print("kept");
  // The file object is still held here, so the text reaches the disk through closeAll and not
  // through the object's destruction.
  files.closeAll();
  EXPECT_EQ(dir.read("CHART00.DAT"), "kept") << "close all writes what was buffered";
  // Opened before the print, so that the failure thrown there carries step 540.
  StepScope writing(StepNumber{540});
  try {
    file->print("lost");
    FAIL() << "printing to a closed file must fail";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kBadFileNumber);
    EXPECT_EQ(failure.step(), StepNumber{540});
  }
}

}  // namespace
}  // namespace trevol
