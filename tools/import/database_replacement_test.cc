// Replacing a directory's database: every step made to fail, or cut short
// as by a kill, leaves the whole old database or the whole new one (after
// the next run's recovery), and the message says which.

#include "tools/import/database_replacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <unistd.h>

#include "testing/memory_disk.h"
#include "testing/temp_dir.h"
#include "tools/import/gedcom_import.h"

namespace trevol::gedcom {
namespace {

namespace fs = std::filesystem;
using testing::DiskOperation;
using testing::MemoryDisk;
using testing::TempDir;
using Contents = std::map<std::string, std::string>;

// The regular expression and the literal messages further down spell this path out, so a change
// here has to be made there too.
const std::string kDir = "/paf";

// Every entry of the directory with its bytes (a link as "-> target").
Contents contentsOf(MemoryDisk& disk) {
  Contents found;
  for (const std::string& name : disk.entries(kDir)) {
    std::string path = kDir + "/" + name;
    FileStatus status;
    // lstat looks at the entry itself. Showing a link by its target keeps it from comparing equal
    // to a regular file with the same bytes.
    bool link = disk.lstat(path, status) == 0 && status.kind == FileStatus::Kind::SymbolicLink;
    found[name] = link ? "-> " + disk.linkTarget(path) : disk.readFile(path);
  }
  return found;
}

Contents contentsOf(const TempDir& dir) {
  Contents found;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    // The link check comes first so that a link is listed as a link and not by the bytes of the
    // file it leads to.
    found[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : dir.read(name);
  }
  return found;
}

// MARR2.DAT is in upper case so that replacing it by marr2.dat shows case being ignored; a
// comparison by exact name would leave both. NOTES.TXT must come through every success, undo and
// recovery untouched.
const Contents kOld = {{"indiv2.dat", "old individuals"},
                       {"MARR2.DAT", "old families"},
                       {"name2.dat", "old names"},
                       {"trevol.idx", "old index"},
                       {"NOTES.TXT", "not the import's"}};
// The order is individuals, families, names, as the replacement code pairs them with the final
// names.
const writer::PafFileContents kNewFiles{"new individuals", "new families", "new names"};
const Contents kNew = {{"indiv2.dat", "new individuals"},
                       {"marr2.dat", "new families"},
                       {"name2.dat", "new names"},
                       {"NOTES.TXT", "not the import's"}};
// What a directory holds afterwards if it had no entries other than PAF files, an index or remains
// of an import.
const Contents kNewAlone = {
    {"indiv2.dat", "new individuals"}, {"marr2.dat", "new families"}, {"name2.dat", "new names"}};

// A disk whose directory holds the contents.
std::unique_ptr<MemoryDisk> diskWith(const Contents& contents) {
  auto disk = std::make_unique<MemoryDisk>();
  disk->makeDirectory(kDir);
  // The step numbers used by the tests hold only as long as these writes are not themselves
  // counted among the disk's changes.
  for (const auto& [name, bytes] : contents) disk->writeFile(kDir + "/" + name, bytes);
  return disk;
}

// From the change numbered `at` on (counted from 0), as the disk counts
// them: that one change fails, or every change fails, as when the process
// was killed there.
enum class After { Recovers, StaysBroken };
void failChangesFrom(MemoryDisk& disk, std::size_t at, After after) {
  // Earlier faults are dropped first, so a second call on the same disk starts a new count for the
  // recovery instead of adding to the replacement's fault.
  disk.clearFaults();
  // With `at` 3, changes 0 to 2 succeed and change 3 gives EIO. Recovers lets change 4 and later
  // ones through, so the undo can do its work; StaysBroken fails the undo as well and leaves the
  // directory as a kill would.
  disk.addFault({DiskOperation::Change, "", EIO, static_cast<int>(at), after == After::Recovers ? 1 : -1});
}

// The changes of a whole replacement, as tried.
std::vector<std::string> replacementSteps(const Contents& before) {
  auto disk = diskWith(before);
  // Runs without faults, so the position of each change can be used as a fault number on another
  // disk with the same contents. The token differs from run to run, hence the texts match only
  // after withoutToken.
  replaceDatabase(*disk, kDir, kNewFiles, Overwrite::Replace);
  return disk->changes();
}

// What the import says when the change fails.
std::string messageOf(const std::string& change) {
  auto after = [&](std::string_view word) { return change.substr(word.size()); };
  if (change.starts_with("create ")) return "cannot create " + after("create ");
  if (change.starts_with("write ")) return "cannot write " + after("write ");
  // A failing flush of a new file is reported as a failed write, because TargetFiles::create tells
  // apart only files that could not be created and those that could not be written.
  if (change.starts_with("fsync ")) return "cannot write " + after("fsync ");
  if (change.starts_with("unlink ")) return "cannot remove " + after("unlink ");
  if (change.starts_with("sync directory ")) return "cannot flush " + after("sync directory ");
  if (change.starts_with("rename ")) {
    // The import's message gives the source as a path but the destination as a bare name. "rename
    // /paf/name2.dat /paf/.trevol-backup-name2.dat" becomes "cannot rename /paf/name2.dat to
    // .trevol-backup-name2.dat". Cutting at the first space works because none of the names moved
    // contains one.
    std::string paths = after("rename ");
    std::size_t space = paths.find(' ');
    return "cannot rename " + paths.substr(0, space) + " to " + paths.substr(paths.rfind('/') + 1);
  }
  // A kind of change not listed above fails the test, so a new disk operation in the import needs
  // its message added here.
  ADD_FAILURE() << "no message for " << change;
  return {};
}

// The number of the change that puts the last new file in place.
std::size_t lastPlacing(const std::vector<std::string>& steps) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // The source path tells placing from backing up: backups are renames from a plain name such as
    // /paf/indiv2.dat. The result is 0 if nothing was placed.
    if (steps[i].starts_with("rename " + kDir + "/.trevol-import-")) last = i;
  }
  return last;
}

// The number of the first change that contains the text.
std::size_t firstWith(const std::vector<std::string>& steps, const std::string& text) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].find(text) != std::string::npos) return i;
  }
  ADD_FAILURE() << "no change with " << text;
  return 0;
}

// The text with the random part of temporary names made plain.
std::string withoutToken(const std::string& text) {
  // Both dashes are part of the pattern, so the journal's name, which has no token, stays as it
  // is.
  return std::regex_replace(text, std::regex("-[0-9a-f]{16}-"), "-TOKEN-");
}

Recovery recover(MemoryDisk& disk) {
  // Whatever fault a test had set is lifted, so this is the next run on a working disk.
  disk.clearFaults();
  return recoverInterruptedImport(disk, kDir);
}

TEST(DatabaseReplacement, ReplacesTheDatabaseAndItsIndexAsAWhole) {
  TempDir dir;
  for (const auto& [name, bytes] : kOld) dir.write(name, bytes);
  Replacement done = replaceDatabase(posixDisk(), dir.path(), kNewFiles, Overwrite::Replace);
  EXPECT_EQ(contentsOf(dir), kNew);
  EXPECT_TRUE(done.replacedDatabase);
  EXPECT_EQ(done.removedIndex, "trevol.idx");
  EXPECT_TRUE(done.cleanupFailure.empty());
  // Nothing means that no journal, backup or temporary file remained, which the comparison of
  // contents shows for the listing and this shows for the recovery's own rules.
  EXPECT_EQ(recoverInterruptedImport(posixDisk(), dir.path()), Recovery::Nothing);

  TempDir fresh;
  // Refuse is no obstacle where there are no PAF files, so a first import needs no permission to
  // overwrite.
  Replacement first = replaceDatabase(posixDisk(), fresh.path(), kNewFiles, Overwrite::Refuse);
  EXPECT_EQ(contentsOf(fresh), kNewAlone);
  EXPECT_FALSE(first.replacedDatabase);
  EXPECT_EQ(first.removedIndex, "");
}

TEST(DatabaseReplacement, EveryFailingStepLeavesOneWholeDatabaseAndSaysWhich) {
  struct Case {
    const char* name;
    Contents before;
    Contents after;
  };
  const Case cases[] = {{"replacing a database", kOld, kNew}, {"into an empty directory", {}, kNewAlone}};
  for (const Case& c : cases) {
    std::vector<std::string> steps = replacementSteps(c.before);
    // Up to the flush of the directory after the new files are in place,
    // a failure is undone.
    std::size_t committed = lastPlacing(steps) + 1;
    // Each step gets a new disk with the same contents, so one failure cannot influence the next.
    for (std::size_t at = 0; at < steps.size(); ++at) {
      SCOPED_TRACE(std::string(c.name) + ", failing step " + std::to_string(at) + ": " + steps[at]);
      auto disk = diskWith(c.before);
      failChangesFrom(*disk, at, After::Recovers);
      try {
        Replacement done = replaceDatabase(*disk, kDir, kNewFiles, Overwrite::Replace);
        // The flush right after the last placing is the last step whose failure is undone. Later
        // failures concern only backups and the journal, so the call returns normally and reports
        // them in cleanupFailure.
        EXPECT_GT(at, committed) << "only a failure after the new files are in place leaves them there";
        EXPECT_NE(done.cleanupFailure.find("Input/output error"), std::string::npos) << done.cleanupFailure;
        EXPECT_NE(done.cleanupFailure.find("the next trevol-import there removes them"), std::string::npos);
        // Usually the recovery finds the journal and completes the replacement. If only the very
        // last flush failed, the journal is already gone and the answer is Nothing, so the test
        // rules out just Restored.
        EXPECT_NE(recover(*disk), Recovery::Restored);
        EXPECT_EQ(contentsOf(*disk), c.after);
      } catch (const WriteFailed& failed) {
        std::string message = failed.what();
        EXPECT_LE(at, committed);
        EXPECT_EQ(contentsOf(*disk), c.before) << message;
        EXPECT_TRUE(withoutToken(message).starts_with(withoutToken(messageOf(steps[at]) + ": Input/output error; ")))
            << message;
        bool untouched = message.find("nothing was written") != std::string::npos;
        bool putBack = message.find("were put back unchanged") != std::string::npos;
        // In an empty directory nothing old can be put back, so the message is "nothing was
        // written" at every failing step. Otherwise exactly one of the two phrases must appear,
        // depending on whether the failure came while writing the new files or after.
        EXPECT_TRUE(c.before.empty() ? untouched && !putBack : untouched != putBack) << message;
        if (untouched && !c.before.empty()) {
          EXPECT_FALSE(steps[at].starts_with("rename")) << "no old file had been moved";
        }
      }
    }
  }
}

TEST(DatabaseReplacement, TheIssuesCaseTheSecondRenameFailingPutsTheOldFilesBack) {
  std::vector<std::string> steps = replacementSteps(kOld);
  // Zero serves as "not found", since step 0 creates the first temporary file and cannot be a
  // rename.
  std::size_t second = 0;
  for (std::size_t i = 0, renames = 0; i < steps.size(); ++i) {
    // The counter goes up only for renames from a temporary name, because && stops before it for
    // any other step; the renames to backups are not counted.
    if (steps[i].starts_with("rename " + kDir + "/.trevol-import-") && ++renames == 2) second = i;
  }
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(steps[second].ends_with(" " + kDir + "/marr2.dat")) << steps[second];
  auto disk = diskWith(kOld);
  // At this point the new indiv2.dat is in place and the four old files are backups, so the undo
  // has to move in both directions.
  failChangesFrom(*disk, second, After::Recovers);
  try {
    replaceDatabase(*disk, kDir, kNewFiles, Overwrite::Replace);
    ADD_FAILURE() << "the failing rename went unnoticed";
  } catch (const WriteFailed& failed) {
    // The token in the expected text is made up; both sides pass through withoutToken, which turns
    // the two tokens into the same word.
    EXPECT_EQ(withoutToken(failed.what()), withoutToken("cannot rename " + kDir +
                                                        "/.trevol-import-0123456789abcdef-marr2.dat to marr2.dat: "
                                                        "Input/output error; the files that " +
                                                        kDir + " held before were put back unchanged"));
  }
  EXPECT_EQ(contentsOf(*disk), kOld);
}

// A kill at every step (every later change fails, as nothing runs any
// more), then a recovery that may itself be killed at every one of its
// steps, then a whole recovery: the directory holds the old database or
// the whole new one, the new one exactly when all three new files had
// been put in place.
TEST(DatabaseReplacement, AKillAtAnyStepIsRecoveredByTheNextRun) {
  std::vector<std::string> steps = replacementSteps(kOld);
  std::size_t placed = lastPlacing(steps);
  // The last round, with `at` equal to the number of steps, kills nothing and checks that recovery
  // leaves a finished replacement alone.
  for (std::size_t at = 0; at <= steps.size(); ++at) {
    // A kill at the flush just after the last placing counts as whole, although the same step
    // failing once is undone in the test above. Here the undo cannot change anything either, so
    // all three new files stay in place and recovery completes them.
    bool whole = at > placed;
    // The number of changes a recovery makes depends on where the replacement was killed, so the
    // loop has no fixed end and stops by its own count below.
    for (std::size_t recoveryAt = 0;; ++recoveryAt) {
      SCOPED_TRACE("killed at step " + std::to_string(at) + ", its recovery killed at step " +
                   std::to_string(recoveryAt));
      auto disk = diskWith(kOld);
      failChangesFrom(*disk, at, After::StaysBroken);
      try {
        replaceDatabase(*disk, kDir, kNewFiles, Overwrite::Replace);
      } catch (const std::exception&) {
      }
      failChangesFrom(*disk, recoveryAt, After::StaysBroken);
      // The disk's list already holds the replacement's changes, so only the growth from here
      // belongs to the recovery.
      std::size_t before = disk->changes().size();
      try {
        recoverInterruptedImport(*disk, kDir);
      } catch (const std::system_error&) {
      }
      std::size_t recoveryChanges = disk->changes().size() - before;
      Recovery last = recover(*disk);
      EXPECT_EQ(contentsOf(*disk), whole ? kNew : kOld);
      // Before the first step nothing had been created, and after the last one nothing is left, so
      // neither end has anything to recover.
      if (at == 0 || at == steps.size()) {
        EXPECT_EQ(last, Recovery::Nothing);
      }
      EXPECT_EQ(recover(*disk), Recovery::Nothing) << "a recovery leaves nothing to recover";
      // Every step of the recovery has been cut once.
      if (recoveryAt >= recoveryChanges) break;
    }
  }
}

TEST(DatabaseReplacement, RecoveryOnItsOwnSaysWhatItFound) {
  std::vector<std::string> steps = replacementSteps(kOld);
  std::size_t placed = lastPlacing(steps);
  struct Case {
    std::size_t killedAt;
    Recovery recovery;
    const Contents* result;
  };
  const Case cases[] = {
      {firstWith(steps, "-marr2.dat"), Recovery::LeftoversRemoved, &kOld},  // one temporary file written
      {firstWith(steps, "rename "), Recovery::Restored, &kOld},             // the journal written, nothing moved
      {placed, Recovery::Restored, &kOld},                                  // two of the three new files in place
      {placed + 1, Recovery::Completed, &kNew},
      {steps.size() - 2, Recovery::Completed, &kNew},  // only the journal left
  };
  // The killed steps fall in the different phases of the replacement. In the last case the final
  // two steps are the journal's removal and its flush, so the kill leaves the journal without any
  // backup.
  for (const Case& c : cases) {
    SCOPED_TRACE("killed at step " + std::to_string(c.killedAt) + ": " + steps[c.killedAt]);
    auto disk = diskWith(kOld);
    failChangesFrom(*disk, c.killedAt, After::StaysBroken);
    try {
      // The kills after the new files are in place differ: at the flush the failed undo gives
      // WriteFailed, while at the journal's removal the call returns with cleanupFailure set.
      replaceDatabase(*disk, kDir, kNewFiles, Overwrite::Replace);
    } catch (const WriteFailed&) {
    }
    EXPECT_EQ(recover(*disk), c.recovery);
    EXPECT_EQ(contentsOf(*disk), *c.result);
  }
  EXPECT_EQ(describeRecovery(Recovery::Restored, "/paf"),
            "An earlier import into /paf was stopped before its new PAF files were all in place: the files that "
            "were there before it were put back.");
}

TEST(DatabaseReplacement, BackupsWithoutAJournalAreNoImportsAndAreRefused) {
  auto dir = diskWith({{"indiv2.dat", "present"}, {".trevol-backup-indiv2.dat", "whose?"}});
  EXPECT_THROW(recover(*dir), ImportRefused);
  EXPECT_EQ(dir->readFile(kDir + "/.trevol-backup-indiv2.dat"), "whose?");

  auto broken = diskWith({{".trevol-import-journal", "trevol-import jour"}, {".trevol-backup-indiv2.dat", "whose?"}});
  EXPECT_THROW(recover(*broken), ImportRefused) << "a journal cut short cannot say what the backup is";

  // The same broken journal as above, but with no backup beside it, so no old file can have been
  // moved. The journal and the temporary file go and indiv2.dat stays.
  auto cut = diskWith({{".trevol-import-journal", "trevol-import jour"},
                       {".trevol-import-0123456789abcdef-indiv2.dat", "x"},
                       {"indiv2.dat", "present"}});
  EXPECT_EQ(recover(*cut), Recovery::LeftoversRemoved);
  EXPECT_EQ(contentsOf(*cut), (Contents{{"indiv2.dat", "present"}}));

  // The first name is too short to hold a token, and the second has a well-formed token but ends
  // in a name that is not one of the three final ones.
  auto others =
      diskWith({{".trevol-import-notes", "not a temporary file"}, {".trevol-import-0123456789abcdef-notes.dat", "x"}});
  EXPECT_EQ(recover(*others), Recovery::Nothing);
  EXPECT_EQ(contentsOf(*others).size(), 2u) << "only names the import makes are removed";
}

TEST(DatabaseReplacement, RefusesToReplaceUnlessAskedAndLeavesNothingBehind) {
  // The name is in upper case, so this also shows that the refusal ignores case. The single entry
  // afterwards shows that the check came before any temporary file was written.
  auto disk = diskWith({{"INDIV2.DAT", "old"}});
  EXPECT_THROW(replaceDatabase(*disk, kDir, kNewFiles, Overwrite::Refuse), ImportRefused);
  EXPECT_EQ(contentsOf(*disk), (Contents{{"INDIV2.DAT", "old"}}));
}

TEST(DatabaseReplacement, NeverWritesThroughALink) {
  TempDir outside;
  outside.write("precious", "someone else's file");
  TempDir dir;
  dir.write("marr2.dat", "old families");
  dir.write("name2.dat", "old names");
  fs::create_symlink(outside.file("precious"), dir.file("indiv2.dat"));
  fs::create_symlink(outside.file("precious"), dir.file(".trevol-import-journal"));
  // The link has to be cleared before the replacement, which creates its journal exclusively and
  // would fail on an existing entry of that name.
  EXPECT_EQ(recoverInterruptedImport(posixDisk(), dir.path()), Recovery::LeftoversRemoved) << "a link is no journal";
  // The link indiv2.dat is treated like any old file: it is renamed to a backup and then unlinked,
  // and both act on the link and leave its target as it was.
  replaceDatabase(posixDisk(), dir.path(), kNewFiles, Overwrite::Replace);
  EXPECT_EQ(outside.read("precious"), "someone else's file");
  EXPECT_EQ(contentsOf(dir), kNewAlone) << "the link itself was replaced";
}

TEST(DatabaseReplacement, TheTemporaryNamesCannotBeGuessed) {
  // Random, and not the process id.
  const std::regex temporary(R"(create /paf/\.trevol-import-[0-9a-f]{16}-(indiv2|marr2|name2)\.dat)");
  auto creations = [](const MemoryDisk& disk) {
    std::vector<std::string> found;
    for (const std::string& change : disk.changes()) {
      if (change.starts_with("create ")) found.push_back(change);
    }
    return found;
  };
  auto disk = diskWith({});
  replaceDatabase(*disk, kDir, kNewFiles, Overwrite::Replace);
  std::vector<std::string> first = creations(*disk);
  // Three temporary files and the journal. The journal is created last, so the loop over the first
  // three entries sees only temporary names.
  ASSERT_EQ(first.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::regex_match(first[i], temporary)) << first[i];
    EXPECT_EQ(first[i].find(std::to_string(::getpid())), std::string::npos);
  }
  auto again = diskWith({});
  replaceDatabase(*again, kDir, kNewFiles, Overwrite::Replace);
  // The first creation is the temporary indiv2.dat in both runs, so the two texts can differ only
  // in the token.
  EXPECT_NE(creations(*again).front(), first.front());
}

// Another program renames the directory while the import writes into it
// and puts a directory of its own under the old name, at each step of the
// replacement: the import goes on in the directory it locked and opened,
// wherever that is now, and never touches the other one.
TEST(DatabaseReplacement, ADirectoryRenamedMeanwhileIsFollowedNotItsOldName) {
  for (const char* when : {"fsync /paf/.trevol-import-", "create /paf/.trevol-import-journal", "rename /paf/indiv2.dat",
                           "unlink /paf/.trevol-backup-"}) {
    SCOPED_TRACE(when);
    MemoryDisk disk;
    disk.makeDirectory(kDir);
    disk.writeFile(kDir + "/indiv2.dat", "old individuals");
    disk.onChange(when, [&disk] {
      disk.rename(kDir, "/moved");
      disk.makeDirectory(kDir);
      disk.writeFile(kDir + "/indiv2.dat", "another program's");
    });
    ImportTarget target(disk, kDir);
    target.take();
    target.replace(kNewFiles, Overwrite::Replace);
    EXPECT_EQ(disk.entries("/moved"), (std::vector<std::string>{"indiv2.dat", "marr2.dat", "name2.dat"}));
    EXPECT_EQ(disk.readFile("/moved/indiv2.dat"), "new individuals");
    EXPECT_EQ(disk.entries(kDir), std::vector<std::string>{"indiv2.dat"});
    EXPECT_EQ(disk.readFile(kDir + "/indiv2.dat"), "another program's");
  }
}

}  // namespace
}  // namespace trevol::gedcom
