// Replacing a file through a temporary name: the parts the index and the
// import share, on the in-memory disk with its faults and on the real disk.

#include "platform/file_replacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "testing/memory_disk.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

using testing::DiskOperation;
using testing::MemoryDisk;

constexpr TemporaryName kIndexName{"trevol.idx-", ".tmp"};
// The step in force while the replacement is made, and its commit's own.
constexpr StepNumber kOpenStep{1};
// Different from each other and from kOpenStep, so that the step in a failure tells which part of
// the work raised it.
constexpr FileReplacement::Steps kSteps{StepNumber{2}, StepNumber{3}};

TEST(TemporaryName, IsThePrefixARandomTokenAndTheSuffix) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::string name = kIndexName.with(randomToken());
    EXPECT_TRUE(kIndexName.matches(name)) << name;
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 20u) << "every token is new";
  struct Case {
    const char* name;
    bool matches;
  };
  // The good name has 11 + 16 + 4 = 31 characters. The one with capitals has the same length and
  // is refused for its digits alone; the last three have 30, 35 and 32 and are refused for their
  // length.
  for (const Case& c :
       {Case{"trevol.idx-0123456789abcdef.tmp", true}, Case{"trevol.idx-0123456789ABCDEF.tmp", false},
        Case{"trevol.idx-0123456789abcde.tmp", false}, Case{"trevol.idx-0123456789abcdef.tmp.old", false},
        Case{"xtrevol.idx-0123456789abcdef.tmp", false}}) {
    EXPECT_EQ(kIndexName.matches(c.name), c.matches) << c.name;
  }
  constexpr TemporaryName kImportName{".trevol-import-", "-marr2.dat"};
  EXPECT_EQ(kImportName.with("0123456789abcdef"), ".trevol-import-0123456789abcdef-marr2.dat");
}

TEST(WriteNewFile, WritesAndFlushesOnlyAFreeNameAndLeavesNothingHalfWritten) {
  MemoryDisk disk;
  disk.makeDirectory("/d");
  NewFile written = writeNewFile(disk, "/d/new", "bytes");
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(disk.readFile("/d/new"), "bytes");
  // The file's own fsync is the sole entry: writeNewFile does not sync the directory, so a caller
  // that needs the name itself to be durable must do that.
  EXPECT_EQ(disk.journal(), (std::vector<std::string>{"fsync /d/new"}));

  NewFile taken = writeNewFile(disk, "/d/new", "other bytes");
  EXPECT_EQ(taken.error, EEXIST);
  EXPECT_TRUE(taken.notCreated);
  EXPECT_EQ(disk.readFile("/d/new"), "bytes");

  // Each operation fails on a disk of its own, after the open has succeeded. The error must
  // therefore come back with notCreated false, the name free again and no descriptor left open,
  // even when it is the close that fails.
  for (DiskOperation failing : {DiskOperation::Write, DiskOperation::Sync, DiskOperation::Close}) {
    SCOPED_TRACE("failing operation " + std::to_string(static_cast<int>(failing)));
    MemoryDisk faulty;
    faulty.makeDirectory("/d");
    faulty.addFault({failing, "/d/half", EIO});
    NewFile failed = writeNewFile(faulty, "/d/half", "bytes");
    EXPECT_EQ(failed.error, EIO);
    EXPECT_FALSE(failed.notCreated);
    EXPECT_FALSE(faulty.exists("/d/half"));
    EXPECT_EQ(faulty.openDescriptors(), 0u);
  }
}

TEST(WriteNewFile, NeverWritesThroughALinkOnTheRealDisk) {
  testing::TempDir outside;
  outside.write("precious", "someone else's file");
  testing::TempDir dir;
  // With O_CREAT and O_EXCL the open fails on a link whatever it points to, so the target is never
  // reached.
  std::filesystem::create_symlink(outside.file("precious"), dir.file("planted"));
  NewFile refused = writeNewFile(posixDisk(), dir.file("planted"), "PAF bytes");
  EXPECT_NE(refused.error, 0);
  EXPECT_TRUE(refused.notCreated);
  EXPECT_EQ(outside.read("precious"), "someone else's file");
}

TEST(FileReplacement, TheBytesAreOnDiskBeforeTheNameAndTheNameBeforeItEnds) {
  MemoryDisk disk;
  disk.makeDirectory("/paf");
  disk.writeFile("/paf/trevol.idx", "old");
  disk.writeFile("/paf/trevol.idx-0123456789abcdef.tmp", "left by a killed run");
  // Capital digits do not make a token, so this file must survive the removal and still be listed
  // at the end.
  disk.writeFile("/paf/trevol.idx-0123456789ABCDEF.tmp", "the user's");
  FileSystem files(disk);
  std::string temporary;
  // Comes before the replacement is made; afterwards it would match the replacement's own
  // temporary file and delete it.
  removeTemporaryFiles(files, "/paf/", kIndexName);
  {
    FileReplacement replacement(files, "/paf/", kIndexName, 3, kSteps);
    temporary = replacement.temporaryPath();
    // Skips the 5 characters of "/paf/", since matches() takes a bare name without its directory.
    EXPECT_TRUE(kIndexName.matches(temporary.substr(5))) << temporary;
    // One record of the full record length, 3 bytes, so the file ends up as exactly "new". The
    // bytes wait in the file's buffer until commit syncs it.
    replacement.file().write(1, std::vector<std::uint8_t>{'n', 'e', 'w'});
    replacement.commit("/paf/trevol.idx");
  }
  EXPECT_EQ(disk.readFile("/paf/trevol.idx"), "new");
  EXPECT_EQ(disk.entries("/paf"), (std::vector<std::string>{"trevol.idx", "trevol.idx-0123456789ABCDEF.tmp"}));
  // The order is the point: contents durable, then the rename, then the directory. No unlink
  // follows, because the destructor does nothing after a commit.
  EXPECT_EQ(disk.journal(),
            (std::vector<std::string>{"unlink /paf/trevol.idx-0123456789abcdef.tmp", "fsync " + temporary,
                                      "rename " + temporary + " /paf/trevol.idx", "sync directory /paf"}));
}

TEST(FileReplacement, AFailureOrNoCommitLeavesTheOldFileAlone) {
  struct Case {
    const char* name;
    testing::DiskFault fault;
    StepNumber step;
  };
  // The faults name only the fixed prefix, as the token is not known beforehand. The first strikes
  // inside the constructor, so it reports the step in force there; the other two strike inside
  // commit, which sets its own steps.
  const Case cases[] = {
      {"create", {DiskOperation::Open, "trevol.idx-", EACCES}, kOpenStep},
      {"fsync", {DiskOperation::Sync, "trevol.idx-", EIO}, kSteps.write},
      {"rename", {DiskOperation::Rename, "trevol.idx-", EACCES}, kSteps.replace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk disk;
    disk.makeDirectory("/paf");
    disk.writeFile("/paf/trevol.idx", "old");
    disk.addFault(c.fault);
    FileSystem files(disk);
    StepScope scope(kOpenStep);
    try {
      FileReplacement replacement(files, "/paf/", kIndexName, 3, kSteps);
      replacement.file().write(1, std::vector<std::uint8_t>{'n', 'e', 'w'});
      replacement.commit("/paf/trevol.idx");
      ADD_FAILURE() << "the failure went unnoticed";
    } catch (const Failure& failure) {
      // The replacement was destroyed before this handler was entered, so the directory checked
      // below is already cleaned up.
      EXPECT_EQ(failure.step(), c.step);
    }
    EXPECT_EQ(disk.entries("/paf"), std::vector<std::string>{"trevol.idx"});
    EXPECT_EQ(disk.readFile("/paf/trevol.idx"), "old");
  }
  MemoryDisk disk;
  disk.makeDirectory("/paf");
  FileSystem files(disk);
  { FileReplacement abandoned(files, "/paf/", kIndexName, 3, kSteps); }
  // The braces above end the replacement without a commit and without a failure, which must remove
  // its file just the same.
  EXPECT_TRUE(disk.entries("/paf").empty());
}

TEST(MakeDirectories, MakesTheMissingDirectoriesAndRefusesAFileInTheWay) {
  MemoryDisk disk;
  EXPECT_EQ(makeDirectories(disk, "/a/b/c/"), 0);
  EXPECT_EQ(disk.entries("/a/b"), std::vector<std::string>{"c"});
  EXPECT_EQ(makeDirectories(disk, "/a/b/c"), 0) << "an existing directory is as good";
  disk.writeFile("/a/file", "");
  // The result is only -1 and the cause is left in errno, unlike writeNewFile, which returns the
  // error itself.
  EXPECT_EQ(makeDirectories(disk, "/a/file/d"), -1);
  EXPECT_EQ(errno, ENOTDIR);
}

}  // namespace
}  // namespace trevol
