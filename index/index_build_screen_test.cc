// The screen of the index build: its questions, the message for an index
// too large for the disk, the standby screen and its progress symbol, and
// the build they lead to.
#include "index/index_build_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <signal.h>
#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <sstream>
#include <vector>

#include "core/step_numbers.h"
#include "index/index_file.h"
#include "platform/failure.h"
#include "testing/index_test_support.h"
#include "testing/raw_records.h"
#include "testing/session_fixture.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::trimmedRow;
using writer::PafDatabase;

// One record as the index must hold it.
using Expected = IndexRecord;

// The index file bytes, written from the layout.
std::string indexBytes(const std::vector<Expected>& records) { return testing::raw::indexFile(records); }

class IndexBuildScreenTest : public ::testing::Test, protected testing::SessionFixture {
 protected:
  IndexBuildScreenTest() {
    useTempDirAsPafDirectory();
    // The progress symbol each time the standby screen changes it.
    console_.backend().watchChanges([this](const ScreenModel& screen) {
      if (trimmedRow(screen, 1) != std::string(29, ' ') + "***** STANDBY *****") return;
      unsigned char symbol = screen.cell(6, 38).ch;
      if (symbol != lastSymbol_) symbols_ += static_cast<char>(symbol);
      lastSymbol_ = symbol;
    });
  }

  // Types the answers, one line each, and builds the index of the
  // database.
  void build(const std::vector<std::string>& answers) {
    db_.write(dir_.path());
    for (const std::string& answer : answers) console_.typeLine(answer);
    buildIndex(context_);
    EXPECT_EQ(console_.backend().keysLeft(), 0u) << "not every answer was asked for";
  }
  std::string index() const { return dir_.read("trevol.idx"); }

  // Base 1 (married to 2), parents 3 and 4, grandparents 5 and 6 (father's
  // side) and 7 and 8 (mother's side), and 9 and 10, the parents of 5.
  // Families: 1 = 1 x 2, 2 = 3 x 4, 3 = 5 x 6, 4 = 7 x 8, 5 = 9 x 10.
  static void addFourGenerations(PafDatabase& db) {
    for (int i = 1; i <= 10; ++i) db.addPerson(testing::tester("P" + std::to_string(i), i % 2 == 1 ? 'M' : 'F'));
    db.marry(1, 2);
    db.setParents(1, db.marry(3, 4));
    db.setParents(3, db.marry(5, 6));
    db.setParents(4, db.marry(7, 8));
    db.setParents(5, db.marry(9, 10));
  }

  PafDatabase db_;
  std::string symbols_;
  unsigned char lastSymbol_ = ' ';
};

TEST_F(IndexBuildScreenTest, GenerationAnswersBoundTheExpansion) {
  const std::vector<Expected> all = {{1, 1, 1}, {2, 3, 2}, {3, 4, 2}, {4, 5, 3}, {5, 6, 3},
                                     {6, 7, 4}, {7, 8, 4}, {8, 9, 5}, {9, 10, 5}};
  auto first = [&](std::size_t n) { return std::vector<Expected>(all.begin(), all.begin() + static_cast<long>(n)); };
  struct Case {
    std::string generations;
    std::vector<Expected> records;
  };
  const std::vector<Case> cases = {
      {"0", first(1)},
      {"1", first(1)},
      {"", first(1)},
      {"none", first(1)},
      {"-4", first(1)},
      {"2", first(3)},
      // 2 to the power 1.5: the base and the father are expanded, not the
      // mother.
      {"2.5", first(5)},
      {"3", first(7)},
      {"100", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("generations '" + c.generations + "'");
    db_ = PafDatabase();
    addFourGenerations(db_);
    build({"", c.generations});
    EXPECT_INDEX(index(), c.records);
  }
}

// The symbol turns at every tenth record expanded: 1's father is 2, and
// 2's father is 1, one record a generation up to 53 (answer 100).
TEST_F(IndexBuildScreenTest, TheProgressSymbolTurnsAsTheBuildGoesOn) {
  db_.addPerson(testing::tester("LOOP", 'M'));
  db_.addPerson(testing::tester("BACK", 'M'));
  db_.setParents(1, db_.addFamily({.husband = 2, .wife = 0, .marriage = {}, .marriagePlace = {}}));
  db_.setParents(2, db_.addFamily({.husband = 1, .wife = 0, .marriage = {}, .marriagePlace = {}}));
  build({"", "100"});
  EXPECT_EQ(index().size(), 53 * kIndexRecordLength);
  // Positions 10, 20, 30, 40 and 50 show the symbols in turn.
  EXPECT_EQ(symbols_, "-\\|/-");
}

TEST_F(IndexBuildScreenTest, ANewIndexReplacesALongerOldOneEntirely) {
  addFourGenerations(db_);
  dir_.write("trevol.idx", std::string(1000, '\x55'));
  build({"", "2"});
  EXPECT_INDEX(index(), (std::vector<Expected>{{1, 1, 1}, {2, 3, 2}, {3, 4, 2}}));
}

TEST_F(IndexBuildScreenTest, PromptsAndAnEmptyBaseRinAnswerMeanRinOne) {
  addFourGenerations(db_);
  build({"", "1"});
  EXPECT_INDEX(index(), (std::vector<Expected>{{1, 1, 1}}));
  EXPECT_EQ(settings_.familyFile, dir_.withSeparator() + "marr2.dat");
  // The first key wait is at the base RIN prompt, two lines down.
  const ScreenModel& prompt = console_.backend().waits().at(0);
  EXPECT_EQ(trimmedRow(prompt, 3), std::string(14, ' ') + "Enter base RIN  <ENTER> IF 1 :");
  EXPECT_EQ(testing::rowColours(prompt, 3), std::string(25, 'n') + "BBB");
  // The generations prompt follows an empty line.
  const ScreenModel& generations = console_.backend().waits().at(1);
  EXPECT_EQ(trimmedRow(generations, 4), "");
  EXPECT_EQ(trimmedRow(generations, 5), std::string(14, ' ') + "Enter Number of Generations");
  EXPECT_EQ(generations.column(), 15 + 28);
}

TEST_F(IndexBuildScreenTest, ARejectedBaseRinIsAskedAgainOnTheNextLine) {
  addFourGenerations(db_);
  const std::vector<std::string> rejected = {"0", "-1", "2.5", "abc", "11", "65536"};
  std::vector<std::string> answers = rejected;
  answers.push_back(" 3x");  // the number value 3
  answers.push_back("2");
  build(answers);
  // The index of RIN 3 (married in family 2): his parents 5 and 6; 5's
  // parents 9 and 10 lie beyond the two generations.
  EXPECT_INDEX(index(), (std::vector<Expected>{{1, 3, 2}, {2, 5, 3}, {3, 6, 3}}));
  // The screen at the first key of the generations answer.
  std::size_t keysBefore = 0;
  for (std::size_t i = 0; i + 1 < answers.size(); ++i) keysBefore += answers[i].size() + 1;
  const ScreenModel& screen = console_.backend().waits().at(keysBefore);
  const std::string prompt = std::string(14, ' ') + "Enter base RIN  <ENTER> IF 1 : ";
  // The first rejection adds the line with the range the prompt takes.
  EXPECT_EQ(trimmedRow(screen, 4), std::string(14, ' ') + "The base RIN is a whole number from 1 to 10.");
  EXPECT_EQ(testing::rowColours(screen, 4), "");
  for (std::size_t i = 0; i + 1 < answers.size(); ++i) {
    int row = i == 0 ? 3 : 4 + static_cast<int>(i);
    EXPECT_EQ(trimmedRow(screen, row), prompt + answers[i]) << "row " << row;
    EXPECT_EQ(testing::rowColours(screen, row), std::string(25, 'n') + "BBB") << "row " << row;
  }
  EXPECT_EQ(trimmedRow(screen, 11), "");
  EXPECT_EQ(trimmedRow(screen, 12), std::string(14, ' ') + "Enter Number of Generations");
}

// The range the base RIN prompt takes comes from the header of the
// individual file, and the line tells the range it takes. Whatever the
// header says, an empty answer still builds the index of RIN 1, and a typed
// RIN is never taken beyond what a RIN can be.
TEST(BaseRinRange, TheRangeLineGivesTheHighestRinThePromptTakes) {
  struct Case {
    const char* header;    // the highest RIN as the individual file's header holds it
    const char* rejected;  // the first answer, refused
    const char* range;     // the line above the prompt asking again
    const char* taken;     // an answer the prompt takes after the rejection
  };
  const std::string wholeNumbers = "The base RIN is a whole number from 1 to ";
  const Case cases[] = {
      {"10", "65536", "The base RIN is a whole number from 1 to 10.", "10"},
      {"10.5", "65536", "The base RIN is a whole number from 1 to 10.", "10"},
      {"99999", "65536", "The base RIN is a whole number from 1 to 65535.", "4"},
      {"9", "65536", "The base RIN is a whole number from 1 to 9.", ""},
      // Headers without a usable highest RIN.
      {"0", "1", "The base RIN is 1: press <ENTER>.", ""},
      {"-7", "1", "The base RIN is 1: press <ENTER>.", ""},
      {"SMITH", "1", "The base RIN is 1: press <ENTER>.", ""},
      {"", "1", "The base RIN is 1: press <ENTER>.", ""},
      {"1e308", "65536", "The base RIN is a whole number from 1 to 65535.", "1"},
      {"9999999999", "70000", "The base RIN is a whole number from 1 to 65535.", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("header '") + c.header + "'");
    testing::SessionFixture session;
    session.useTempDirAsPafDirectory();
    const testing::TempDir& dir = session.dir_;
    PafDatabase db;
    for (int i = 1; i <= 10; ++i) db.addPerson(testing::tester("P" + std::to_string(i), 'M'));
    db.write(dir.path());
    std::string individuals = dir.read("indiv2.dat");
    std::string field = c.header;
    field.resize(10, ' ');
    individuals.replace(1, field.size(), field);
    dir.write("indiv2.dat", individuals);

    for (std::string answer : {std::string(c.rejected), std::string(c.taken), std::string("1")}) {
      session.console_.typeLine(answer);
    }
    buildIndex(session.context_);
    EXPECT_EQ(session.console_.backend().keysLeft(), 0u);
    // The screen at the first key of the second answer.
    const ScreenModel& screen = session.console_.atWait(std::string(c.rejected).size() + 1);
    EXPECT_EQ(trimmedRow(screen, 4), std::string(14, ' ') + c.range);
    EXPECT_EQ(trimmedRow(screen, 5), std::string(14, ' ') + "Enter base RIN  <ENTER> IF 1 :");
    // The base individual's record names the RIN taken.
    std::string bytes = dir.read("trevol.idx");
    ASSERT_GE(bytes.size(), 12u);
    int rin = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    EXPECT_EQ(rin, *c.taken == '\0' ? 1 : std::stoi(c.taken));
  }
}

TEST_F(IndexBuildScreenTest, ShowsTheStandbyScreenWhileBuilding) {
  addFourGenerations(db_);
  build({"", "3"});
  const ScreenModel& screen = console_.screen();
  EXPECT_EQ(trimmedRow(screen, 1), std::string(29, ' ') + "***** STANDBY *****");
  EXPECT_EQ(trimmedRow(screen, 2), "");
  EXPECT_EQ(trimmedRow(screen, 3), std::string(32, ' ') + "Gathering Data");
  EXPECT_EQ(screen.rowText(3).substr(32, 15), "Gathering Data ");
  EXPECT_EQ(trimmedRow(screen, 6), "");  // fewer than ten records: no symbol
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(symbols_, "");
}

// Holds the file size limit of the process at `bytes` and ignores the
// signal that exceeding it raises, so that the write fails with EFBIG
// like a full disk; both are restored afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int);
};

TEST_F(IndexBuildScreenTest, AFullDiskFailsTheBuildAndLeavesThePreviousIndexAndNoTemporaryFile) {
  // Everyone's parents are 1 and 2: every number below the bound is filled,
  // 2^15 - 1 records in all, more than the file size limit holds.
  db_.addPerson(testing::tester("ADAM", 'M'));
  db_.addPerson(testing::tester("EVE", 'F'));
  Link parents = db_.marry(1, 2);
  db_.setParents(1, parents);
  db_.setParents(2, parents);
  db_.write(dir_.path());
  const std::string previous = indexBytes({{1, 2, 1}, {2, 1, 1}});
  dir_.write("trevol.idx", previous);
  console_.typeLine("").typeLine("15");
  const rlim_t limit = 100'000;  // not a multiple of 12
  try {
    FileSizeLimit full(limit);
    buildIndex(context_);
    FAIL() << "the build went past the file size limit";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kDiskFull);
    EXPECT_EQ(failure.step(), step_number::kBuildWriteIndex);
  }
  EXPECT_TRUE(index() == previous) << testing::describeIndex(index());
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"indiv2.dat", "marr2.dat", "name2.dat", "trevol.idx"}));
  EXPECT_EQ(files_.openCount(), 0u);
}

// The PAF files are opened before anything is asked or created.
TEST_F(IndexBuildScreenTest, AMissingFamilyFileFailsBeforeTheOldIndexIsTouched) {
  addFourGenerations(db_);
  db_.write(dir_.path());
  std::filesystem::remove(dir_.file("marr2.dat"));
  const std::string old = indexBytes({{1, 1, 1}, {2, 3, 2}});
  dir_.write("trevol.idx", old);
  try {
    buildIndex(context_);
    FAIL() << "the build went on without a family file";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kFileNotFound);
    EXPECT_EQ(failure.step(), step_number::kBuildOpenFamilies);
  }
  EXPECT_EQ(console_.waitCount(), 0u);
  EXPECT_EQ(dir_.read("trevol.idx"), old);
}

// ---- The size of the index, known before it is written

// A man who is his own father and mother: generation k holds 2^(k-1)
// records, an index of N generations 2^N - 1. On the in-memory disk, which
// reports the free space chosen.
class OwnParentTest : public ::testing::Test, protected testing::MemoryDiskSession {
 protected:
  OwnParentTest() {
    db_.addPerson(testing::tester("SELF", 'M'));
    db_.setParents(1, db_.addFamily({.husband = 1, .wife = 1, .marriage = {}, .marriagePlace = {}}));
    disk.makeDirectory("/paf");
    db_.write("/paf", disk);
    disk.reportFreeSpace(kFree);
    settings_.usePafDirectory("/paf/");
    settings_.indexFile = "/paf/trevol.idx";
  }
  void build(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) console_.typeLine(answer);
    buildIndex(context_);
    EXPECT_EQ(console_.backend().keysLeft(), 0u) << "not every answer was asked for";
  }
  std::string index() const { return disk.readFile("/paf/trevol.idx"); }

  // 50 MB free: the index may use 45 MB of it, 21 generations.
  static constexpr std::uint64_t kFree = 50'000'000;
  PafDatabase db_;
};

TEST_F(OwnParentTest, AnIndexTooLargeForTheFreeSpaceIsRefusedWithItsLoopAndTheMostThatFit) {
  build({"", "40", "22", "21"});
  EXPECT_EQ(index().size(), ((std::size_t{1} << 21) - 1) * 12) << "the index of the third answer";
  EXPECT_EQ(disk.freeSpaceAsked(), (std::vector<std::string>(3, "/paf/")));

  const ScreenModel& second = console_.atWait(2 + 2);  // after "40" and Enter
  const std::vector<std::string> refused = {
      "              Enter Number of Generations 40",
      "              An index of 40 generations would need 1099511627775 records,",
      "              13194139533300 bytes; 50000000 bytes free, 5000000 kept back.",
      "              A person is among their own ancestors: RIN 1 > 1",
      "              The most generations that fit: 21",
      "",
      "              Enter Number of Generations",
  };
  int first = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    if (trimmedRow(second, r) == refused[0]) first = r;
  }
  ASSERT_GT(first, 0) << "the answer 40 is on the screen";
  for (std::size_t i = 0; i < refused.size(); ++i) {
    EXPECT_EQ(trimmedRow(second, first + static_cast<int>(i)), refused[i]) << "row " << first + i;
  }
  // 22 generations need 4194303 records, 50331636 bytes: more than 45 MB.
  const ScreenModel& third = console_.atWait(console_.waitCount() - 1);
  int rows = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    if (trimmedRow(third, r) == "              An index of 22 generations would need 4194303 records,") rows = r;
  }
  ASSERT_GT(rows, 0);
  EXPECT_EQ(trimmedRow(third, rows + 1), "              50331636 bytes; 50000000 bytes free, 5000000 kept back.");
  EXPECT_EQ(trimmedRow(third, rows + 3), "              The most generations that fit: 21");
}

TEST_F(IndexBuildScreenTest, MoreThan53GenerationsAreAnsweredWithOneLineAndBuiltAs53) {
  const std::string line = "              53 generations are the most an index can number; 53 are used.";
  struct Case {
    std::string answer;
    bool line;
  };
  const Case cases[] = {{"54", true}, {"60", true}, {"999", true}, {"53.5", true}, {"53", false}, {"3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    db_ = PafDatabase();
    addFourGenerations(db_);
    // The screen when the size is checked, right after the answer: the
    // last one with the answer on it, since nothing is drawn from the
    // check to the standby screen.
    const std::string answered = "              Enter Number of Generations " + c.answer;
    ScreenModel atCheck;
    console_.backend().watchChanges([&](const ScreenModel& screen) {
      for (int r = 1; r <= kScreenRows; ++r) {
        if (trimmedRow(screen, r) == answered) atCheck = screen;
      }
    });
    build({"", c.answer});
    int answerRow = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
      if (trimmedRow(atCheck, r) == answered) answerRow = r;
    }
    ASSERT_GT(answerRow, 0);
    EXPECT_EQ(trimmedRow(atCheck, answerRow + 1), c.line ? line : "");
    EXPECT_EQ(atCheck.row(), answerRow + (c.line ? 2 : 1)) << "the cursor stands on the line after";
  }
}

}  // namespace
}  // namespace trevol
