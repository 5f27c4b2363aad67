// The trevol-import command on what it must refuse, on a directory another
// run holds, on failing and killed replacements: exit status, messages, and
// what the directory holds afterwards.

#include "tools/import/import_command.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/directory_lock.h"
#include "testing/memory_disk.h"
#include "testing/temp_dir.h"
#include "tools/import/import_test_support.h"

namespace trevol::gedcom {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Three people and one family, numbered without gaps and closed by a trailer. The refusal test
// cuts this text in half and expects a line number, so a change here can move that number.
const std::string kFamily =
    "0 HEAD\n1 CHAR ASCII\n"
    "0 @I1@ INDI\n1 NAME Adam /Ashworth/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Beth /Lee/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Carl /Ashworth/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n"
    "0 TRLR\n";
const std::string kOtherFamily =
    "0 HEAD\n0 @I1@ INDI\n1 NAME Dora /Kemper/\n1 SEX F\n"
    "0 @I2@ INDI\n1 NAME Emil /Kemper/\n1 FAMC @F1@\n2 PEDI adopted\n"
    "0 @F1@ FAM\n1 WIFE @I1@\n1 CHIL @I2@\n0 TRLR\n";

// A directory holding the database of kFamily and its index.
struct Databases {
  // Both directories are filled by the command itself, so the tests compare with what it really
  // writes. The checks are EXPECT because gtest's ASSERT macros cannot be used in a constructor.
  Databases() {
    work.write("family.ged", kFamily);
    work.write("other.ged", kOtherFamily);
    EXPECT_EQ(run({work.file("family.ged"), work.file("old")}).status, 0);
    work.write("old/trevol.idx", "an index of the old people");
    // Taken after the index was written, so a directory that counts as unchanged must still hold
    // the index too.
    oldContents = contentsOf(work.file("old"));
    EXPECT_EQ(run({work.file("other.ged"), work.file("new")}).status, 0);
    // What every successful import of other.ged over the old database has to leave, byte for byte
    // and without the index.
    newContents = contentsOf(work.file("new"));
  }
  TempDir work;
  Contents oldContents;
  Contents newContents;
};

std::string randomBytes(std::size_t size) {
  // The seed is fixed and the standard defines the generator's sequence, so each run tests the
  // same bytes and a failure can be repeated.
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Each input is tried on a directory that holds a database and on one that does not exist: the
// first must keep its files, the second must not be made.
TEST(ImportCommandRefusals, WhatIsRefusedWritesNothing) {
  Databases db;
  TempDir& work = db.work;
  work.write("random.ged", randomBytes(1 << 20));
  work.write("empty.ged", "");
  work.write("letter.ged", "Dear Anna,\n0 HEAD\n");
  work.write("cut.ged", kFamily.substr(0, kFamily.size() / 2));
  fs::create_directory(work.file("folder.ged"));
  struct Case {
    std::vector<std::string> options;
    std::string input;
    std::string why;
  };
  const Case cases[] = {
      {{}, "random.ged", "random.ged: the file does not begin with 0 HEAD: it is no GEDCOM file"},
      {{}, "empty.ged", "empty.ged: the file is empty: it is no GEDCOM file"},
      {{}, "letter.ged", "letter.ged: the file does not begin with 0 HEAD: it is no GEDCOM file"},
      {{}, "folder.ged", "folder.ged is a directory, not a GEDCOM file"},
      {{}, "absent.ged", "cannot read " + work.file("absent.ged") + ": No such file or directory"},
      {{"--strict"}, "cut.ged", "cut.ged: the file ends at line 10 without 0 TRLR and may have been cut short"},
  };
  for (const Case& c : cases) {
    for (const char* target : {"old", "missing"}) {
      SCOPED_TRACE(c.input + " into " + target);
      std::vector<std::string> arguments = c.options;
      // With --force given, the refusal can only come from the input, not from the database
      // already in the old directory.
      arguments.push_back("--force");
      arguments.push_back(work.file(c.input));
      arguments.push_back(work.file(target));
      CommandRun refused = run(arguments);
      EXPECT_EQ(refused.status, 1);
      EXPECT_EQ(refused.out, "");
      EXPECT_TRUE(refused.err.starts_with("trevol-import: ")) << refused.err;
      EXPECT_NE(refused.err.find(c.why), std::string::npos) << refused.err;
      // The ending is part of the check because only refusals that changed nothing may carry it.
      EXPECT_TRUE(refused.err.ends_with("; nothing was written\n")) << refused.err;
      EXPECT_EQ(contentsOf(work.file("old")), db.oldContents);
      EXPECT_FALSE(fs::exists(work.file("missing")));
    }
  }
}

// The first target is itself a regular file and the second a path that leads through one, so
// neither can become a directory. Each message comes as a single line, without the usage text.
TEST(ImportCommandRefusals, ADirectoryThatCannotBeMadeIsSaidInOneLine) {
  TempDir work;
  work.write("family.ged", kFamily);
  struct Case {
    std::string target;
    std::string why;
  };
  const Case cases[] = {
      {work.file("family.ged"), work.file("family.ged") + " is not a directory"},
      {work.file("family.ged/paf"), "cannot make the directory " + work.file("family.ged/paf") + ": Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    CommandRun refused = run({work.file("family.ged"), c.target});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "trevol-import: " + c.why + "; nothing was written\n");
    // The input is also the target in the first case, so it has to survive the attempt to use it
    // as a directory.
    EXPECT_EQ(work.read("family.ged"), kFamily);
  }
}

TEST(ImportCommandRefusals, ADirectoryInUseByAnotherRunIsLeftAlone) {
  Databases db;
  // The test holds the lock itself and so plays the other run while the command is tried.
  DirectoryLock other;
  ASSERT_EQ(other.tryAcquire(db.work.file("old")), DirectoryLock::Result::Held);
  CommandRun busy = run({"--force", db.work.file("other.ged"), db.work.file("old")});
  EXPECT_EQ(busy.status, 1);
  EXPECT_EQ(busy.err, "trevol-import: " + db.work.file("old") +
                          " is in use by another run of TREVOL or trevol-import; nothing was written\n");
  EXPECT_EQ(contentsOf(db.work.file("old")), db.oldContents);
  other.release();
  // The same command succeeds once the lock is released, which shows that the lock alone stood in
  // its way.
  EXPECT_EQ(run({"--force", db.work.file("other.ged"), db.work.file("old")}).status, 0);
}

TEST(ImportCommandReport, SaysWhatWasReplacedRemovedAndMayBeMissing) {
  Databases db;
  // Drops the trailer and nothing else, so the import of this text can be compared with that of
  // the whole file.
  std::string cut = kOtherFamily.substr(0, kOtherFamily.find("0 TRLR"));
  db.work.write("cut.ged", cut);
  std::string dir = db.work.file("old");
  // A file that may be cut short replaces a database only when the user
  // says so twice.
  CommandRun refused = run({"--force", db.work.file("cut.ged"), dir});
  // --force alone is not enough for a file without its trailer when the directory holds PAF files.
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "trevol-import: " + db.work.file("cut.ged") +
                             " ends at line 11 without 0 TRLR and may have been cut short, so it does not replace the "
                             "PAF files of " +
                             dir +
                             " (give --accept-cut-short with --force to replace them with it all the same); nothing "
                             "was written\n");
  EXPECT_EQ(contentsOf(dir), db.oldContents);
  CommandRun replaced = run({"--force", "--accept-cut-short", db.work.file("cut.ged"), dir});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  // The whole output is compared, so its order counts too: the warning, the notices, then the
  // summary. The three different names are Dora, Kemper and Emil, and the count in the last line
  // is padded to seven columns.
  EXPECT_EQ(replaced.out,
            "Warning: the file ends at line 11 without 0 TRLR; it may have been cut short.\n"
            "line 7, @I2@: no birth family, only '@F1@' (PEDI adopted); no parents linked\n"
            "Wrote 2 individuals, 1 family and 3 different names and places to " +
                dir +
                " (characters read as ASCII (the file has no CHAR line, and no other characters)).\n"
                "They replace the PAF files that " +
                dir +
                " held before.\n"
                "Removed the index trevol.idx, which numbered the people of the database replaced.\n"
                "Not carried over as the file has it:\n"
                "      1 person has only adoptive, step, foster or such parents (no parents linked): @I2@\n");
  EXPECT_EQ(replaced.err, "");
  // Equal maps also mean that the index is gone and that the missing trailer cost no data.
  EXPECT_EQ(contentsOf(dir), db.newContents) << "the same database as the whole file gives";
}

// A file numbered as trevol-export numbers keeps its numbers, those it
// leaves out as empty record slots: the summary counts the people and
// families of the file, not the slots, and says how far the numbers go.
TEST(ImportCommandReport, CountsThePeopleOfAFileThatKeepsItsNumbersNotItsSlots) {
  TempDir work;
  struct Case {
    std::string ged;
    std::string summary;
  };
  // In the first case @I5@ and @F3@ are the highest numbers, so 2 people stand in 5 slots and 1
  // family in 3. The second has a gap among the people only, so family numbers are not mentioned.
  const Case cases[] = {
      {"0 HEAD\n1 CHAR ASCII\n0 @I2@ INDI\n1 NAME Adam /Ash/\n1 FAMS @F3@\n0 @I5@ INDI\n1 NAME Beth /Lee/\n"
       "1 FAMS @F3@\n0 @F3@ FAM\n1 HUSB @I2@\n1 WIFE @I5@\n0 TRLR\n",
       "Wrote 2 individuals, 1 family and 4 different names and places to DIR (characters read as ASCII, as the file's "
       "CHAR line says).\n"
       "The file's numbers are kept: RINs 1 to 5 and family numbers 1 to 3, those it leaves out as empty record "
       "slots.\n"},
      {"0 HEAD\n1 CHAR ASCII\n0 @I1@ INDI\n1 NAME Adam /Ash/\n0 @I3@ INDI\n1 NAME Beth /Lee/\n0 TRLR\n",
       "Wrote 2 individuals, 0 families and 4 different names and places to DIR (characters read as ASCII, as the "
       "file's CHAR line says).\n"
       "The file's numbers are kept: RINs 1 to 3, those it leaves out as empty record slots.\n"},
      {kFamily,
       "Wrote 3 individuals, 1 family and 5 different names and places to DIR (characters read as ASCII, as the file's "
       "CHAR line says).\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    work.write("numbered.ged", c.ged);
    // A new directory for each case, so no import meets the database of the one before it and
    // --force is not needed.
    std::string dir = work.file("paf" + std::to_string(n++));
    CommandRun imported = run({work.file("numbered.ged"), dir});
    ASSERT_EQ(imported.status, 0) << imported.err;
    std::string summary = c.summary;
    // The search minds capitals, so "different" and "individuals" earlier in the text are not
    // taken for the placeholder.
    summary.replace(summary.find("DIR"), 3, dir);
    // Notices are printed ahead of the summary, so comparing the beginning also shows that these
    // files give none.
    EXPECT_EQ(imported.out.substr(0, summary.size()), summary) << imported.out;
  }
}

TEST(ImportCommandReport, AHugeLineIsReadButQuotedShort) {
  TempDir work;
  // The name is 3,145,728 letters long. The reader keeps the first 4096 bytes of the line, the
  // notice quotes 40 letters and the database stores 17.
  work.write("long.ged", "0 HEAD\n0 @I1@ INDI\n1 NAME " + std::string(3 << 20, 'x') + "\n0 TRLR\n");
  CommandRun long_line = run({work.file("long.ged"), work.file("paf")});
  EXPECT_EQ(long_line.status, 0) << long_line.err;
  EXPECT_LT(long_line.out.size(), 1000u) << "the text is not echoed";
  EXPECT_NE(long_line.out.find("line 3, @I1@: '" + std::string(40, 'x') +
                               "' (the beginning of a longer text) cut to '" + std::string(17, 'x') + "'\n"),
            std::string::npos)
      << long_line.out.substr(0, 300);
  // The cut line gets a notice of its own beside the one about the name, because it was the reader
  // that dropped the rest.
  EXPECT_NE(long_line.out.find("line 3, @I1@: a line longer than 4096 bytes; the rest of it was not read\n"),
            std::string::npos)
      << long_line.out.substr(0, 300);
}

// The directory's files on the memory disk, under the same path, beside
// those of a real directory.
using gedcom::contentsOf;
// Keys are bare file names, so the result compares directly with that of a real directory. The
// using declaration above is needed because a function declared in this unnamed namespace would
// otherwise hide the overload for real directories.
Contents contentsOf(testing::MemoryDisk& disk, const std::string& directory) {
  Contents found;
  for (const std::string& name : disk.entries(directory)) found[name] = disk.readFile(directory + "/" + name);
  return found;
}

// A memory disk whose directory of that path holds the contents.
std::unique_ptr<testing::MemoryDisk> diskWith(const std::string& directory, const Contents& contents) {
  // Each call makes a new disk, so the faults and recorded changes of one run do not reach the
  // next.
  auto disk = std::make_unique<testing::MemoryDisk>();
  EXPECT_EQ(makeDirectories(*disk, directory), 0);
  for (const auto& [name, bytes] : contents) disk->writeFile(directory + "/" + name, bytes);
  return disk;
}

// The changes of the command's replacement of the old database by the
// other family, as tried.
std::vector<std::string> commandSteps(const Databases& db) {
  auto disk = diskWith(db.work.file("old"), db.oldContents);
  // Setting up the disk may record changes as well. They are left out, so index 0 is the command's
  // own first change, the same numbering that failingAt uses.
  std::size_t madeByTheTest = disk->changes().size();
  // Only the target directory is on the memory disk; the GEDCOM file is still read from the real
  // one, which is why both are named by real paths.
  CommandRun done = run({"--force", db.work.file("other.ged"), db.work.file("old")}, *disk);
  EXPECT_EQ(done.status, 0) << done.err;
  return {disk->changes().begin() + static_cast<std::ptrdiff_t>(madeByTheTest), disk->changes().end()};
}

// The step at which the n-th new file is put in place (counted from 1).
std::size_t placing(const std::vector<std::string>& steps, int n) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The count goes down only when the first two tests hold, so other changes do not use it up.
    // With n at 2 the first matching rename leaves 1 and the second leaves 0, and its index is
    // returned.
    if (steps[i].starts_with("rename ") && steps[i].find("/.trevol-import-") != std::string::npos && --n == 0) return i;
  }
  ADD_FAILURE() << "no such step";
  return 0;
}

// The old database on a memory disk whose change numbered `at` fails
// (counted from 0), and only that one, or every change from there on, as
// when the command was killed there.
std::unique_ptr<testing::MemoryDisk> failingAt(const Databases& db, std::size_t at, int error,
                                               bool staysBroken = false) {
  auto disk = diskWith(db.work.file("old"), db.oldContents);
  // The fault is added after the disk is filled, so the filling does not count towards it. The
  // last value is how often it strikes: once, which lets the command undo its work, or -1 for
  // every change from there on, which stops the undoing too.
  disk->addFault({testing::DiskOperation::Change, "", error, static_cast<int>(at), staysBroken ? -1 : 1});
  return disk;
}

TEST(ImportCommandFailures, TheMessageSaysWhatTheDirectoryHolds) {
  Databases db;
  std::vector<std::string> steps = commandSteps(db);
  std::string dir = db.work.file("old");
  // The second rename puts marr2.dat in place, when one new file already stands there. As only
  // this change fails, the command can still put the old files back.
  auto renameFails = failingAt(db, placing(steps, 2), EIO);
  CommandRun second = run({"--force", db.work.file("other.ged"), dir}, *renameFails);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "") << "no summary of a database that was not written";
  EXPECT_TRUE(second.err.starts_with("trevol-import: cannot rename " + dir + "/.trevol-import-")) << second.err;
  EXPECT_TRUE(second.err.ends_with(" to marr2.dat: Input/output error; the files that " + dir +
                                   " held before were put back unchanged\n"))
      << second.err;
  // Files were changed and then restored, so the message must not claim that nothing was written.
  EXPECT_EQ(second.err.find("nothing was written"), std::string::npos);
  EXPECT_EQ(contentsOf(*renameFails, dir), db.oldContents);

  // The very first change fails, before any file of the old database is touched, so here the plain
  // message is right.
  auto full = failingAt(db, 0, ENOSPC);
  CommandRun fullRun = run({"--force", db.work.file("other.ged"), dir}, *full);
  EXPECT_EQ(fullRun.status, 1);
  EXPECT_TRUE(fullRun.err.ends_with(": No space left on device; nothing was written\n")) << fullRun.err;
  EXPECT_EQ(contentsOf(*full, dir), db.oldContents);

  // The third change from the end comes after the new files are in place, so only the tidying up
  // can fail.
  auto cleanupFails = failingAt(db, steps.size() - 3, EIO);
  CommandRun cleanup = run({"--force", db.work.file("other.ged"), dir}, *cleanupFails);
  EXPECT_EQ(cleanup.status, 0) << "the new database is in place";
  EXPECT_NE(cleanup.out.find("They replace the PAF files that " + dir + " held before.\n"), std::string::npos);
  EXPECT_NE(cleanup.err.find("trevol-import: warning: cannot "), std::string::npos) << cleanup.err;
  EXPECT_NE(cleanup.err.find("the next trevol-import there removes them"), std::string::npos) << cleanup.err;
}

// The command is stopped at a chosen step, every later change failing as
// when it was killed there; the directory it leaves is put on the real
// disk, and the installed trevol-import, run next on it (with a file it
// refuses, so that it changes nothing else), recovers it and says how.
TEST(ImportCommandFailures, AnImportKilledMidwayIsRecoveredByTheNextRun) {
  // The three cases lie on both sides of the point where the last new file is in place: stopped
  // before it, the next run goes back to the old database; stopped after it, it keeps the new one.
  Databases db;
  std::vector<std::string> steps = commandSteps(db);
  struct Case {
    std::size_t killedAt;
    const char* said;
    bool whole;
  };
  // The first change that names marr2.dat comes before any new file is put in place, so the old
  // database is still complete there.
  std::size_t secondFile = 0;
  while (secondFile < steps.size() && steps[secondFile].find("-marr2.dat") == std::string::npos) ++secondFile;
  const Case cases[] = {
      {placing(steps, 2), "was stopped before its new PAF files were all in place", false},
      {placing(steps, 3) + 1, "was stopped after its new PAF files were all in place", true},
      {secondFile, "was stopped before it changed anything there", false},
  };
  // An existing directory is taken, and so recovered, before the GEDCOM is read. That is why a
  // file that will be refused is enough to set off the recovery.
  db.work.write("empty.ged", "");
  for (const Case& c : cases) {
    SCOPED_TRACE("killed at " + steps[c.killedAt]);
    auto killed = failingAt(db, c.killedAt, EIO, true);
    // The outcome of this run is not checked: a killed command reports nothing, and only the disk
    // it leaves matters.
    run({"--force", db.work.file("other.ged"), db.work.file("old")}, *killed);
    TempDir target;
    fs::create_directory(target.file("paf"));
    for (const auto& [name, bytes] : contentsOf(*killed, db.work.file("old"))) target.write("paf/" + name, bytes);

    // The quotes keep the shell from splitting the paths. The error stream is joined to the output
    // because popen reads only the latter.
    std::string command =
        std::string(TREVOL_IMPORT_COMMAND) + " '" + db.work.file("empty.ged") + "' '" + target.file("paf") + "' 2>&1";
    FILE* next = ::popen(command.c_str(), "r");
    ASSERT_NE(next, nullptr);
    std::string said;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, next)) said.append(buffer, n);
    int exit = ::pclose(next);
    // pclose returns a wait status, from which the exit code has to be extracted.
    EXPECT_EQ(WEXITSTATUS(exit), 1) << "the empty file is refused after the recovery";
    EXPECT_NE(said.find("An earlier import into " + target.file("paf") + " " + c.said), std::string::npos) << said;
    Contents expected = c.whole ? db.newContents : db.oldContents;
    // The maps must be equal, so a file missing after the recovery or an extra one in the listing
    // fails the test.
    EXPECT_EQ(contentsOf(target.file("paf")), expected);
  }
}

}  // namespace
}  // namespace trevol::gedcom
