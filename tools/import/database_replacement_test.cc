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

#include "testing/temp_dir.h"
#include "tools/import/faulty_directory.h"
#include "tools/import/gedcom_import.h"

namespace trevol::gedcom {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Faulty = FaultyDirectory;
using Contents = std::map<std::string, std::string>;

// Every entry of the directory with its bytes (a link as "-> target").
Contents contentsOf(const TempDir& dir) {
  Contents found;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    found[name] = entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : dir.read(name);
  }
  return found;
}

const Contents kOld = {{"indiv2.dat", "old individuals"}, {"MARR2.DAT", "old families"},
                       {"name2.dat", "old names"},        {"trevol.idx", "old index"},
                       {"NOTES.TXT", "not the import's"}};
const writer::PafFileContents kNewFiles{"new individuals", "new families", "new names"};
const Contents kNew = {{"indiv2.dat", "new individuals"}, {"marr2.dat", "new families"},
                       {"name2.dat", "new names"},        {"NOTES.TXT", "not the import's"}};
const Contents kNewAlone = {{"indiv2.dat", "new individuals"}, {"marr2.dat", "new families"},
                            {"name2.dat", "new names"}};

void fill(const TempDir& dir, const Contents& contents) {
  for (const auto& [name, bytes] : contents) dir.write(name, bytes);
}

std::unique_ptr<Faulty> faulty(const TempDir& dir, std::size_t at, Faulty::After after, int error = EIO) {
  return std::make_unique<Faulty>(openDirectoryFiles(dir.path()), at, error, after);
}

// The changes of a whole replacement, as tried.
std::vector<std::string> replacementSteps(const Contents& before) {
  TempDir dir;
  fill(dir, before);
  auto files = faulty(dir, SIZE_MAX, Faulty::After::Recovers);
  replaceDatabase(*files, dir.path(), kNewFiles, Overwrite::Replace);
  return files->log();
}

// The number of the change that puts the last new file in place.
std::size_t lastPlacing(const std::vector<std::string>& steps) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].starts_with("rename .trevol-import-")) last = i;
  }
  return last;
}

// The text with the random part of temporary names made plain.
std::string withoutToken(const std::string& text) {
  return std::regex_replace(text, std::regex("-[0-9a-f]{16}-"), "-TOKEN-");
}

std::shared_ptr<MemoryDirectoryFiles> memoryWith(const Contents& contents) {
  auto memory = std::make_shared<MemoryDirectoryFiles>();
  for (const auto& [name, bytes] : contents) memory->put(name, bytes);
  return memory;
}

Recovery recover(const TempDir& dir) {
  auto files = openDirectoryFiles(dir.path());
  return recoverInterruptedImport(*files);
}

TEST(DatabaseReplacement, ReplacesTheDatabaseAndItsIndexAsAWhole) {
  TempDir dir;
  fill(dir, kOld);
  auto files = openDirectoryFiles(dir.path());
  Replacement done = replaceDatabase(*files, dir.path(), kNewFiles, Overwrite::Replace);
  EXPECT_EQ(contentsOf(dir), kNew);
  EXPECT_TRUE(done.replacedDatabase);
  EXPECT_EQ(done.removedIndex, "trevol.idx");
  EXPECT_TRUE(done.cleanupFailure.empty());
  EXPECT_EQ(recover(dir), Recovery::Nothing);

  TempDir fresh;
  Replacement first = replaceDatabase(*openDirectoryFiles(fresh.path()), fresh.path(), kNewFiles, Overwrite::Refuse);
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
    for (std::size_t at = 0; at < steps.size(); ++at) {
      SCOPED_TRACE(std::string(c.name) + ", failing step " + std::to_string(at) + ": " + steps[at]);
      TempDir dir;
      fill(dir, c.before);
      auto files = faulty(dir, at, Faulty::After::Recovers);
      try {
        Replacement done = replaceDatabase(*files, dir.path(), kNewFiles, Overwrite::Replace);
        EXPECT_GT(at, committed) << "only a failure after the new files are in place leaves them there";
        EXPECT_NE(done.cleanupFailure.find("Input/output error"), std::string::npos) << done.cleanupFailure;
        EXPECT_NE(done.cleanupFailure.find("the next trevol-import there removes them"), std::string::npos);
        EXPECT_NE(recover(dir), Recovery::Restored);
        EXPECT_EQ(contentsOf(dir), c.after);
      } catch (const WriteFailed& failed) {
        std::string message = failed.what();
        EXPECT_LE(at, committed);
        EXPECT_EQ(contentsOf(dir), c.before) << message;
        EXPECT_TRUE(withoutToken(message).starts_with(withoutToken("cannot " + steps[at] + ": Input/output error; ")))
            << message;
        bool untouched = message.find("nothing was written") != std::string::npos;
        bool putBack = message.find("were put back unchanged") != std::string::npos;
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
  std::size_t second = 0;
  for (std::size_t i = 0, renames = 0; i < steps.size(); ++i) {
    if (steps[i].starts_with("rename .trevol-import-") && ++renames == 2) second = i;
  }
  ASSERT_NE(second, 0u);
  EXPECT_NE(steps[second].find(" to marr2.dat"), std::string::npos) << steps[second];
  TempDir dir;
  fill(dir, kOld);
  auto files = faulty(dir, second, Faulty::After::Recovers);
  try {
    replaceDatabase(*files, dir.path(), kNewFiles, Overwrite::Replace);
    ADD_FAILURE() << "the failing rename went unnoticed";
  } catch (const WriteFailed& failed) {
    EXPECT_EQ(withoutToken(failed.what()),
              withoutToken("cannot " + steps[second] + ": Input/output error; the files that " + dir.path() +
                           " held before were put back unchanged"));
  }
  EXPECT_EQ(contentsOf(dir), kOld);
}

// A kill at every step (every later change fails, as nothing runs any
// more), then a recovery that may itself be killed at every one of its
// steps, then a whole recovery: the directory holds the old database or
// the whole new one, the new one exactly when all three new files had
// been put in place.
TEST(DatabaseReplacement, AKillAtAnyStepIsRecoveredByTheNextRun) {
  std::vector<std::string> steps = replacementSteps(kOld);
  std::size_t placed = lastPlacing(steps);
  for (std::size_t at = 0; at <= steps.size(); ++at) {
    bool whole = at > placed;
    for (std::size_t recoveryAt = 0; recoveryAt <= 20; ++recoveryAt) {
      SCOPED_TRACE("killed at step " + std::to_string(at) + ", its recovery killed at step " +
                   std::to_string(recoveryAt));
      auto memory = memoryWith(kOld);
      try {
        FaultyDirectory killed(memory, at, EIO, Faulty::After::StaysBroken);
        replaceDatabase(killed, "/paf", kNewFiles, Overwrite::Replace);
      } catch (const std::exception&) {
      }
      try {
        FaultyDirectory killed(memory, recoveryAt, EIO, Faulty::After::StaysBroken);
        recoverInterruptedImport(killed);
      } catch (const std::system_error&) {
      }
      Recovery last = recoverInterruptedImport(*memory);
      EXPECT_EQ(memory->contents(), whole ? kNew : kOld);
      if (at == 0 || at == steps.size()) {
        EXPECT_EQ(last, Recovery::Nothing);
      }
      EXPECT_EQ(recoverInterruptedImport(*memory), Recovery::Nothing) << "a recovery leaves nothing to recover";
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
      {1, Recovery::LeftoversRemoved, &kOld},  // one temporary file written
      {6, Recovery::Restored, &kOld},          // the journal written, nothing moved
      {placed, Recovery::Restored, &kOld},     // two of the three new files in place
      {placed + 1, Recovery::Completed, &kNew},
      {steps.size() - 2, Recovery::Completed, &kNew},  // only the journal left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("killed at step " + std::to_string(c.killedAt) + ": " + steps[c.killedAt]);
    TempDir dir;
    fill(dir, kOld);
    try {
      replaceDatabase(*faulty(dir, c.killedAt, Faulty::After::StaysBroken), dir.path(), kNewFiles, Overwrite::Replace);
    } catch (const WriteFailed&) {
    }
    EXPECT_EQ(recover(dir), c.recovery);
    EXPECT_EQ(contentsOf(dir), *c.result);
  }
  EXPECT_EQ(describeRecovery(Recovery::Restored, "/paf"),
            "An earlier import into /paf was stopped before its new PAF files were all in place: the files that "
            "were there before it were put back.");
}

TEST(DatabaseReplacement, BackupsWithoutAJournalAreNoImportsAndAreRefused) {
  TempDir dir;
  fill(dir, {{"indiv2.dat", "present"}, {".trevol-backup-indiv2.dat", "whose?"}});
  EXPECT_THROW(recover(dir), ImportRefused);
  EXPECT_EQ(dir.read(".trevol-backup-indiv2.dat"), "whose?");

  TempDir broken;
  fill(broken, {{".trevol-import-journal", "trevol-import jour"}, {".trevol-backup-indiv2.dat", "whose?"}});
  EXPECT_THROW(recover(broken), ImportRefused) << "a journal cut short cannot say what the backup is";

  TempDir cut;
  fill(cut, {{".trevol-import-journal", "trevol-import jour"}, {".trevol-import-0123456789abcdef-indiv2.dat", "x"},
             {"indiv2.dat", "present"}});
  EXPECT_EQ(recover(cut), Recovery::LeftoversRemoved);
  EXPECT_EQ(contentsOf(cut), (Contents{{"indiv2.dat", "present"}}));

  TempDir others;
  fill(others, {{".trevol-import-notes", "not a temporary file"}, {".trevol-import-0123456789abcdef-notes.dat", "x"}});
  EXPECT_EQ(recover(others), Recovery::Nothing);
  EXPECT_EQ(contentsOf(others).size(), 2u) << "only names the import makes are removed";
}

TEST(DatabaseReplacement, RefusesToReplaceUnlessAskedAndLeavesNothingBehind) {
  TempDir dir;
  fill(dir, {{"INDIV2.DAT", "old"}});
  EXPECT_THROW(replaceDatabase(*openDirectoryFiles(dir.path()), dir.path(), kNewFiles, Overwrite::Refuse),
               ImportRefused);
  EXPECT_EQ(contentsOf(dir), (Contents{{"INDIV2.DAT", "old"}}));
}

TEST(DatabaseReplacement, NeverWritesThroughALink) {
  TempDir outside;
  outside.write("precious", "someone else's file");
  TempDir dir;
  fill(dir, {{"marr2.dat", "old families"}, {"name2.dat", "old names"}});
  fs::create_symlink(outside.file("precious"), dir.file("indiv2.dat"));
  fs::create_symlink(outside.file("precious"), dir.file(".trevol-import-journal"));
  auto files = faulty(dir, SIZE_MAX, Faulty::After::Recovers);
  EXPECT_EQ(recoverInterruptedImport(*files), Recovery::LeftoversRemoved) << "a link is no journal";
  replaceDatabase(*files, dir.path(), kNewFiles, Overwrite::Replace);
  EXPECT_EQ(outside.read("precious"), "someone else's file");
  EXPECT_EQ(contentsOf(dir), kNewAlone) << "the link itself was replaced";

  // The temporary names cannot be guessed: random, and not the process id.
  const std::regex temporary(R"(\.trevol-import-[0-9a-f]{16}-(indiv2|marr2|name2)\.dat)");
  std::vector<std::string> first = files->created();
  ASSERT_EQ(first.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::regex_match(first[i], temporary)) << first[i];
    EXPECT_EQ(first[i].find(std::to_string(::getpid())), std::string::npos);
  }
  auto again = faulty(dir, SIZE_MAX, Faulty::After::Recovers);
  replaceDatabase(*again, dir.path(), kNewFiles, Overwrite::Replace);
  EXPECT_NE(again->created().front(), first.front());

  // Creating a file never follows a link of its name.
  fs::create_symlink(outside.file("precious"), dir.file("planted"));
  EXPECT_THROW(openDirectoryFiles(dir.path())->create("planted", "PAF bytes"), std::system_error);
  EXPECT_EQ(outside.read("precious"), "someone else's file");
}

}  // namespace
}  // namespace trevol::gedcom
