// The index file is whole or the previous one stays: the builder writes a
// temporary file in the PAF directory and puts it in place of the index
// only once it is on disk. Each way a build can end early is tried on the
// in-memory disk, and what killed runs left is cleared away.

#include <gtest/gtest.h>

#include <cerrno>

#include "core/step_numbers.h"
#include "index/index_build_screen.h"
#include "index/index_file.h"
#include "index/index_replacement.h"
#include "platform/program_exit.h"
#include "testing/session_fixture.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::DiskFault;
using testing::DiskOperation;

// The length 12, one record, must be given: the text begins with a zero byte, and without a length
// the string would end there and be empty.
const std::string kPreviousIndex = std::string("\0\0\0\0\0\0\xf0\x3f\x07\0\0\0", 12);

// The program is ended as by Ctrl-C when no key is left at a key wait, or
// at the chosen change of the progress symbol.
struct IndexReplacement : testing::MemoryDiskSession {
  // Without typed answers the first key wait ends the program. The watcher holds a pointer to this
  // object, so the object must stay where it was made while the console can still call it.
  explicit IndexReplacement(bool answersTyped = true) {
    console_.backend().endProgramWhenKeysRunOut();
    console_.backend().watchChanges([this](const ScreenModel& screen) {
      unsigned char symbol = screen.cell(6, 38).ch;
      // The count goes up only when the symbol is not blank and differs from the last one, because
      // the increment stands behind both tests. It starts at 0 and only grows, so the default of
      // -1 is never met and the build runs to its end.
      if (symbol != ' ' && symbol != lastSymbol_ && ++progressChanges == endAtProgressChange) {
        throw ProgramExit{143, ProgramExit::Screen::Keep};
      }
      // Blanks are remembered too, so the same symbol counts again when it returns after a blank.
      lastSymbol_ = symbol;
    });
    // Everyone's parents are 1 and 2: twelve generations give 4095 records.
    writer::PafDatabase database;
    database.addPerson({.surname = "ADAM", .given = {"A", "", ""}, .sex = 'M'});
    database.addPerson({.surname = "EVE", .given = {"E", "", ""}, .sex = 'F'});
    Link parents = database.marry(1, 2);
    database.setParents(1, parents);
    database.setParents(2, parents);
    // The three files are written to a real directory first, then copied to the in-memory disk on
    // which the build runs.
    testing::TempDir dir;
    database.write(dir.path());
    disk.makeDirectory("/paf");
    for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"}) {
      disk.writeFile(std::string("/paf/") + name, dir.read(name));
    }
    disk.writeFile("/paf/trevol.idx", kPreviousIndex);
    settings_.usePafDirectory("/paf/");
    settings_.indexFile = "/paf/trevol.idx";
    if (answersTyped) console_.typeLine("").typeLine("12");
  }

  void build() { buildIndex(context_); }

  // The previous index byte for byte, nothing else new in the directory,
  // and nothing left open.
  void expectPreviousIndexAlone() {
    EXPECT_EQ(disk.readFile("/paf/trevol.idx"), kPreviousIndex);
    EXPECT_EQ(disk.entries("/paf"), (std::vector<std::string>{"indiv2.dat", "marr2.dat", "name2.dat", "trevol.idx"}));
    EXPECT_EQ(disk.openDescriptors(), 0u);
  }

  int progressChanges = 0;
  int endAtProgressChange = -1;

 private:
  unsigned char lastSymbol_ = ' ';
};

TEST(IndexReplacement, AFailureAtAnyPointLeavesThePreviousIndexByteForByteAndNoTemporaryFile) {
  struct Case {
    const char* what;
    DiskFault fault;
    StepNumber step;
    ErrorCode code;
  };
  // The step tells how far the build came: opening has its own, while writing, syncing and closing
  // share kBuildWriteIndex, since until the close succeeds the bytes cannot be relied on. Only the
  // rename reports kBuildReplaceIndex.
  const Case cases[] = {
      {"temporary file refused",
       {DiskOperation::Open, "trevol.idx-", EACCES},
       step_number::kBuildOpenIndex,
       error_code::kPermissionDenied},
      {"too many open files",
       {DiskOperation::Open, "trevol.idx-", EMFILE},
       step_number::kBuildOpenIndex,
       error_code::kTooManyFiles},
      {"full disk at the first write",
       {DiskOperation::Write, "trevol.idx-", ENOSPC},
       step_number::kBuildWriteIndex,
       error_code::kDiskFull},
      {"I/O error while the index is written",
       {DiskOperation::Write, "trevol.idx-", EIO},
       step_number::kBuildWriteIndex,
       error_code::kDeviceIoError},
      {"I/O error when the bytes go to disk",
       {DiskOperation::Sync, "trevol.idx-", EIO},
       step_number::kBuildWriteIndex,
       error_code::kDeviceIoError},
      {"I/O error at the close",
       {DiskOperation::Close, "trevol.idx-", EIO},
       step_number::kBuildWriteIndex,
       error_code::kDeviceIoError},
      {"the rename refused",
       {DiskOperation::Rename, "trevol.idx-", EACCES},
       step_number::kBuildReplaceIndex,
       error_code::kPermissionDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new disk for each case, so that no earlier fault or file plays a part.
    IndexReplacement run;
    // The faults name only the start of the temporary name, because its digits differ from build
    // to build. The hyphen keeps them off trevol.idx itself.
    run.disk.addFault(c.fault);
    try {
      run.build();
      // Records the missing error without throwing, so the state of the disk is still checked
      // below.
      ADD_FAILURE() << "the build succeeded";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.step(), c.step);
      EXPECT_EQ(failure.code(), c.code);
    }
    run.expectPreviousIndexAlone();
  }
}

TEST(IndexReplacement, ADiskThatFillsUpLeavesThePreviousIndex) {
  IndexReplacement run;
  std::uint64_t free = 0;
  ASSERT_EQ(run.disk.freeSpace("/paf", free), 0);
  // UINT64_MAX - free is the space already in use, so this leaves 12005 bytes: 1000 records and 5
  // bytes more. The index needs 4095 * 12 = 49140 bytes, so the disk runs full partway through a
  // record.
  run.disk.setCapacity(UINT64_MAX - free + 1000 * kIndexRecordLength + 5);
  // Another program fills the disk once the build has found room.
  run.disk.reportFreeSpace(free);
  EXPECT_THROW(run.build(), Failure);
  run.expectPreviousIndexAlone();
}

TEST(IndexReplacement, EndingTheProgramAtTheQuestionsOrDuringTheBuildLeavesThePreviousIndex) {
  // Change 1 ends the build at the first symbol shown, change 50 well into the work.
  for (int change : {1, 50}) {
    SCOPED_TRACE("ended at progress change " + std::to_string(change));
    IndexReplacement run;
    // Set before build(), as the watcher compares the count with it at each change.
    run.endAtProgressChange = change;
    EXPECT_THROW(run.build(), ProgramExit);
    EXPECT_EQ(run.progressChanges, change);
    run.expectPreviousIndexAlone();
  }
  IndexReplacement atPrompt(false);  // Ctrl-C at the base RIN prompt
  // The temporary file is made before the first question, so even an end at the prompt has one to
  // remove.
  EXPECT_THROW(atPrompt.build(), ProgramExit);
  atPrompt.expectPreviousIndexAlone();
}

TEST(IndexReplacement, TheNewIndexIsOnDiskBeforeItTakesTheNameAndTheNameBeforeTheBuildEnds) {
  IndexReplacement run;
  run.build();
  EXPECT_EQ(run.disk.readFile("/paf/trevol.idx").size(), 4095 * kIndexRecordLength);
  EXPECT_EQ(run.disk.entries("/paf"), (std::vector<std::string>{"indiv2.dat", "marr2.dat", "name2.dat", "trevol.idx"}));
  const std::vector<std::string>& journal = run.disk.journal();
  // Exactly three entries, in this order: the bytes reach the disk before the rename, or a crash
  // could leave the index name on a file without its contents. The directory is synced last, as
  // the rename itself may otherwise be lost.
  ASSERT_EQ(journal.size(), 3u);
  ASSERT_TRUE(journal[0].starts_with("fsync /paf/trevol.idx-")) << journal[0];
  // Drops "fsync ", 6 characters, and leaves the full path; further down, dropping the 5 of
  // "/paf/" leaves the bare name. Comparing the rename with this path shows that the file renamed
  // is the one that was synced.
  std::string temporary = journal[0].substr(6);
  EXPECT_EQ(journal[1], "rename " + temporary + " /paf/trevol.idx");
  EXPECT_EQ(journal[2], "sync directory /paf");
  EXPECT_TRUE(isTemporaryIndexName(temporary.substr(5)));
}

TEST(IndexReplacement, TemporaryFilesOfAKilledRunAreRemovedAndNothingElse) {
  IndexReplacement run;
  run.disk.writeFile("/paf/trevol.idx-0123456789abcdef.tmp", "left by a killed run");
  run.disk.writeFile("/paf/trevol.idx-fedcba9876543210.tmp", "");
  for (const char* kept : {"trevol.idx-0123456789ABCDEF.tmp", "trevol.idx-0123.tmp", "trevol.idx.bak",
                           "trevol.idx-0123456789abcdef.tmp.old"}) {
    run.disk.writeFile(std::string("/paf/") + kept, "the user's");
  }
  // Of the temporary name but no regular file: left alone.
  run.disk.makeDirectory("/paf/trevol.idx-1111111111111111.tmp");
  run.disk.makeFifo("/paf/trevol.idx-2222222222222222.tmp");
  run.disk.writeFile("/elsewhere", "the user's");
  // A link with a temporary name that points outside the directory. Both the link and the file it
  // leads to must outlast the clearing, which is why /elsewhere is read again at the end.
  run.disk.makeLink("/paf/trevol.idx-3333333333333333.tmp", "/elsewhere");
  removeLeftoverTemporaryIndexes(run.files_, "/paf/");
  // The build must also succeed beside the entries that were left alone, and its own temporary
  // file must be missing from the listing that follows.
  run.build();
  EXPECT_EQ(run.disk.entries("/paf"),
            (std::vector<std::string>{"indiv2.dat", "marr2.dat", "name2.dat", "trevol.idx", "trevol.idx-0123.tmp",
                                      "trevol.idx-0123456789ABCDEF.tmp", "trevol.idx-0123456789abcdef.tmp.old",
                                      "trevol.idx-1111111111111111.tmp", "trevol.idx-2222222222222222.tmp",
                                      "trevol.idx-3333333333333333.tmp", "trevol.idx.bak"}));
  EXPECT_EQ(run.disk.readFile("/elsewhere"), "the user's");
  EXPECT_EQ(run.disk.readFile("/paf/trevol.idx").size(), 4095 * kIndexRecordLength);
}

// Clearing leftovers is tidying: what cannot be listed or removed stays
// and stops nothing.
TEST(IndexReplacement, LeftoversThatCannotBeClearedStayAndStopNothing) {
  // The first fault stops the search for leftovers, the second the removal of one that was found.
  const DiskFault faults[] = {{DiskOperation::ListDirectory, "/paf", EIO},
                              {DiskOperation::Unlink, "trevol.idx-0123456789abcdef.tmp", EACCES}};
  for (const DiskFault& fault : faults) {
    IndexReplacement run;
    run.disk.writeFile("/paf/trevol.idx-0123456789abcdef.tmp", "left by a killed run");
    run.disk.addFault(fault);
    EXPECT_NO_THROW(removeLeftoverTemporaryIndexes(run.files_, "/paf/"));
    EXPECT_EQ(run.disk.readFile("/paf/trevol.idx-0123456789abcdef.tmp"), "left by a killed run");
  }
}

// A directory where no file can be made fails before the first question.
TEST(IndexReplacement, TheTemporaryFileIsMadeBeforeAnyQuestion) {
  // With no answers typed, a question asked first would end the build with ProgramExit, which the
  // handler below does not catch, so the test would fail.
  IndexReplacement run(false);
  run.disk.addFault({DiskOperation::Open, "trevol.idx-", EACCES});
  try {
    run.build();
    ADD_FAILURE() << "the build succeeded";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), step_number::kBuildOpenIndex);
  }
  EXPECT_EQ(run.console_.waitCount(), 0u) << run.console_.screen().text();
  run.expectPreviousIndexAlone();
}

TEST(IndexReplacement, TemporaryNamesAreRecognisedByTheirWholePattern) {
  struct Case {
    const char* name;
    bool temporary;
  };
  // The 16 digits are tried with 15 and 17, the digit range with g, and both ends of the name with
  // a letter put before it and a changed suffix.
  for (const Case& c :
       {Case{"trevol.idx-0123456789abcdef.tmp", true}, Case{"trevol.idx-ffffffffffffffff.tmp", true},
        Case{"trevol.idx-0123456789abcdeg.tmp", false}, Case{"trevol.idx-0123456789abcde.tmp", false},
        Case{"trevol.idx-0123456789abcdef0.tmp", false}, Case{"trevol.idx", false},
        Case{"xtrevol.idx-0123456789abcdef.tmp", false}, Case{"trevol.idx-0123456789abcdef.tmq", false}}) {
    EXPECT_EQ(isTemporaryIndexName(c.name), c.temporary) << c.name;
  }
}

TEST(IndexReplacement, TwoBuildsGetDifferentTemporaryNames) {
  // Each run has a disk of its own, so the second build cannot see the first one's name and step
  // aside; the names have to differ by themselves.
  IndexReplacement first;
  first.build();
  IndexReplacement second;
  second.build();
  EXPECT_NE(first.disk.journal()[0], second.disk.journal()[0]);
}

}  // namespace
}  // namespace trevol
