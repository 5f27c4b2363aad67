#include "index/index_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include "core/step_numbers.h"
#include "platform/failure.h"
#include "testing/index_test_support.h"
#include "testing/raw_records.h"
#include "testing/temp_dir.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

namespace raw = testing::raw;
using writer::PafDatabase;
using writer::Person;

// One record as the index must hold it.
using Expected = IndexRecord;

// The positions the builder reports.
class Reported final : public IndexBuildObserver {
 public:
  void expanded(std::int64_t position) override { positions.push_back(position); }
  std::vector<std::int64_t> positions;
};

// The builder alone, with no console: the files of the directory in, the
// index file out.
class IndexBuilderTest : public ::testing::Test {
 protected:
  // Builds the index of `base` over `generations` from the files as they
  // are in the directory; returns the records the builder says it wrote.
  std::int64_t buildFromFiles(Rin base, double generations) {
    std::filesystem::remove(dir_.file("trevol.idx"));
    IndexBuilder builder(files_, dir_.file("indiv2.dat"), dir_.file("marr2.dat"));
    std::unique_ptr<RecordFile> file = files_.createRecordFile(dir_.file("trevol.idx"), kIndexRecordLength);
    IndexWriter writer(*file, step_number::kBuildWriteIndex, step_number::kBuildReadIndex);
    reported_ = Reported();
    std::int64_t records = builder.build(base, expansionBound(generations), writer, reported_);
    EXPECT_EQ(builder.count(base, expansionBound(generations)).records, static_cast<std::uint64_t>(records))
        << "the count made before the build";
    file->close();
    return records;
  }
  // The same from the database of the test.
  std::int64_t build(Rin base, double generations) {
    db_.write(dir_.path());
    return buildFromFiles(base, generations);
  }
  std::string index() const { return dir_.read("trevol.idx"); }

  testing::TempDir dir_;
  FileSystem files_;
  PafDatabase db_;
  Reported reported_;
};

TEST_F(IndexBuilderTest, AMissingFatherAddsOnlyTheMotherUnderTwoNPlusOne) {
  for (int i = 1; i <= 4; ++i) db_.addPerson(testing::tester("P" + std::to_string(i), i % 2 == 1 ? 'M' : 'F'));
  Link parents = db_.addFamily({.husband = 0, .wife = 2, .marriage = {}, .marriagePlace = {}});
  db_.setParents(1, parents);
  Link mothersParents = db_.addFamily({.husband = 3, .wife = 0, .marriage = {}, .marriagePlace = {}});
  db_.setParents(2, mothersParents);
  db_.setParents(3, db_.marry(0, 4));
  EXPECT_EQ(build(1, 10), 4);
  // The base's own family is none; 2 and 5 and 6 are never written.
  EXPECT_INDEX(index(), (std::vector<Expected>{{1, 1, 0}, {3, 2, 1}, {6, 3, 2}, {13, 4, 3}}));
}

TEST_F(IndexBuilderTest, APersonReachedAlongTwoLinesIsWrittenUnderEachNumber) {
  // The parents 3 and 4 are brother and sister, children of 5 and 6; 5 is
  // a child of 7 and 8.
  for (int i = 1; i <= 8; ++i) db_.addPerson(testing::tester("P" + std::to_string(i), i % 2 == 1 ? 'M' : 'F'));
  db_.setParents(1, db_.marry(3, 4));   // family 1
  Link grandparents = db_.marry(5, 6);  // family 2
  db_.setParents(3, grandparents);
  db_.setParents(4, grandparents);
  db_.setParents(5, db_.marry(7, 8));  // family 3
  build(1, 4);
  EXPECT_INDEX(index(), (std::vector<Expected>{{1, 1, 0},
                                               {2, 3, 1},
                                               {3, 4, 1},
                                               {4, 5, 2},
                                               {5, 6, 2},
                                               {6, 5, 2},
                                               {7, 6, 2},
                                               {8, 7, 3},
                                               {9, 8, 3},
                                               {12, 7, 3},
                                               {13, 8, 3}}));
}

TEST_F(IndexBuilderTest, ALoopInTheDataEndsAtTheLargestGeneration) {
  // 1's father is 2, and 2's father is 1: each generation adds one record,
  // 2 to the power k, until the bound of 53 generations.
  db_.addPerson(testing::tester("LOOP", 'M'));
  db_.addPerson(testing::tester("BACK", 'M'));
  db_.setParents(1, db_.addFamily({.husband = 2, .wife = 0, .marriage = {}, .marriagePlace = {}}));
  db_.setParents(2, db_.addFamily({.husband = 1, .wife = 0, .marriage = {}, .marriagePlace = {}}));
  build(1, kMostGenerations);
  std::vector<Expected> expected = {{1, 1, 0}};
  for (int k = 1; k <= 52; ++k) {
    expected.push_back(
        {std::ldexp(1.0, k), static_cast<Rin>(k % 2 == 1 ? 2 : 1), static_cast<Link>(k % 2 == 1 ? 1 : 2)});
  }
  EXPECT_INDEX(index(), expected);
  // Every tenth record expanded is reported.
  EXPECT_EQ(reported_.positions, (std::vector<std::int64_t>{10, 20, 30, 40, 50}));
}

TEST_F(IndexBuilderTest, RinsAndFamilyLinksAbove32767AreTakenUnsigned) {
  // 40,000 people and families: the base's father is RIN 40000 (bytes
  // 40 9C), reached through family 40000.
  for (int i = 1; i <= 40000; ++i) db_.addPerson(Person{});
  for (int i = 1; i < 40000; ++i) db_.addFamily({});
  Link parents = db_.addFamily({.husband = 40000, .wife = 32768, .marriage = {}, .marriagePlace = {}});
  db_.setParents(1, parents);
  build(1, 2);
  std::string bytes = index();
  EXPECT_INDEX(bytes, (std::vector<Expected>{{1, 1, 0}, {2, 40000, 40000}, {3, 32768, 40000}}));
  ASSERT_EQ(bytes.size(), 36u);
  EXPECT_EQ(bytes.substr(20, 2), "\x40\x9C");
}

// ---- Damaged databases: files shorter than their headers say, records cut
// in the middle, empty family files, links past the end. The build ends
// with an index of what can be read; it never reads outside the files or
// runs on.

// A base (RIN 1) whose parents' family 1 holds RINs 2 and 3; the father's
// parents are family 2 (RINs 4 and 5).
std::string threeGenerations() {
  return raw::header(kIndividualRecordLength, "5") + raw::individual({.parentsFamily = 1}) +
         raw::individual({.ownFamily = 1, .parentsFamily = 2}) + raw::individual({.sex = 'F', .ownFamily = 1}) +
         raw::individual({.ownFamily = 2}) + raw::individual({.sex = 'F', .ownFamily = 2});
}

std::string twoFamilies() { return std::string(kFamilyRecordLength, '\0') + raw::family(2, 3) + raw::family(4, 5); }

TEST_F(IndexBuilderTest, ADamagedDatabaseGivesTheIndexOfWhatCanBeRead) {
  struct Case {
    const char* name;
    std::string individuals;
    std::string families;
    double generations;
    std::vector<IndexRecord> expected;
  };
  const std::string whole = threeGenerations();
  const std::size_t father = 2 * kIndividualRecordLength;  // where the father's record starts
  const std::vector<IndexRecord> all = {{1, 1, 0}, {2, 2, 1}, {3, 3, 1}, {4, 4, 2}, {5, 5, 2}};
  const Case cases[] = {
      {"a sound database", whole, twoFamilies(), 10, all},
      // The header promises five individuals; the father's record and all
      // after it are missing, so he has no parents.
      {"individual file shorter than its header says",
       whole.substr(0, father),
       twoFamilies(),
       10,
       {{1, 1, 0}, {2, 2, 1}, {3, 3, 1}}},
      // The father's record ends before his parents' family link.
      {"individual record cut before bytes 79-80",
       whole.substr(0, father + 78),
       twoFamilies(),
       10,
       {{1, 1, 0}, {2, 2, 1}, {3, 3, 1}}},
      {"empty family file", whole, "", 10, {{1, 1, 0}}},
      // Family 2 is cut after its husband: the wife reads as 0.
      {"family record cut after the husband",
       whole,
       twoFamilies().substr(0, 2 * kFamilyRecordLength + 2),
       10,
       {{1, 1, 0}, {2, 2, 1}, {3, 3, 1}, {4, 4, 2}}},
      {"family file of the header alone", whole, std::string(kFamilyRecordLength, '\0'), 10, {{1, 1, 0}}},
      {"individual file of the header alone",
       raw::header(kIndividualRecordLength, "3"),
       twoFamilies(),
       10,
       {{1, 1, 0}}},
      // The base's parents' family link 40000 lies far past the end of a
      // family file of two families; the father's RIN 60000 lies past the
      // end of the individual file. Both read as zeros: nobody further is
      // added.
      {"links past the end and above 32767",
       raw::header(kIndividualRecordLength, "2") + raw::individual({.parentsFamily = 2}) +
           raw::individual({.parentsFamily = 40000}),
       std::string(kFamilyRecordLength, '\0') + raw::family(0, 0) + raw::family(60000, 2),
       10,
       {{1, 1, 0}, {2, 60000, 2}, {3, 2, 2}}},
      // The base is the husband of his own parents' family.
      {"a pedigree loop through the child",
       raw::header(kIndividualRecordLength, "1") + raw::individual({.parentsFamily = 1}),
       std::string(kFamilyRecordLength, '\0') + raw::family(1, 0),
       4,
       {{1, 1, 0}, {2, 1, 1}, {4, 1, 1}, {8, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write("indiv2.dat", c.individuals);
    dir_.write("marr2.dat", c.families);
    buildFromFiles(1, c.generations);
    EXPECT_INDEX(index(), c.expected);
  }
}

TEST_F(IndexBuilderTest, AMissingPafFileFailsAtItsOpeningStep) {
  dir_.write("indiv2.dat", threeGenerations());
  try {
    IndexBuilder builder(files_, dir_.file("indiv2.dat"), dir_.file("marr2.dat"));
    FAIL() << "the builder opened a missing family file";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kFileNotFound);
    EXPECT_EQ(failure.step(), step_number::kBuildOpenFamilies);
  }
  try {
    IndexBuilder builder(files_, dir_.file("other.dat"), dir_.file("indiv2.dat"));
    FAIL() << "the builder opened a missing individual file";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), step_number::kBuildOpenIndividuals);
  }
}

// Of the free space a tenth is kept back, at most 64 MiB; an index of the
// base alone is never refused.
TEST(JudgeFreeSpace, KeepsATenthOfTheFreeSpaceBackAtMost64MiB) {
  struct Case {
    std::uint64_t records;
    std::vector<std::uint64_t> recordsOfGenerations;
    std::uint64_t free;
    bool fits;
    std::uint64_t keptBack;
    std::size_t most;
  };
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const Case cases[] = {
      {7, {1, 3, 7}, 1000, true, 100, 3},
      {7, {1, 3, 7}, 93, true, 9, 3},   // 84 bytes in the 84 usable
      {7, {1, 3, 7}, 92, false, 9, 2},  // 83 usable
      {7, {1, 3, 7}, 0, false, 0, 1},
      {1, {1}, 0, true, 0, 1},  // the base alone
      {100 * kMiB, {1, 3, 100 * kMiB}, 2000 * kMiB, true, 64 * kMiB, 3},
      {200 * kMiB, {1, 3, 200 * kMiB}, 2000 * kMiB, false, 64 * kMiB, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records, " + std::to_string(c.free) + " bytes free");
    IndexSize size{c.records, c.recordsOfGenerations};
    FreeSpaceVerdict verdict = judgeFreeSpace(size, c.free);
    EXPECT_EQ(verdict.fits, c.fits);
    EXPECT_EQ(verdict.keptBack, c.keptBack);
    EXPECT_EQ(verdict.mostGenerationsThatFit, c.most);
  }
}

}  // namespace
}  // namespace trevol
