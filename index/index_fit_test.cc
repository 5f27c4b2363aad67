#include "index/index_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "index/index_build_screen.h"
#include "index/index_file.h"
#include "testing/raw_records.h"
#include "testing/session_fixture.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

// Anna (1), her parents Jakob (2) and Eva (3) of family 1, Jakob's parents
// Hans (4) and Grete (5) of family 2, Eva's Karl (6) and Marie (7) of family
// 3; Jakob's sister Lena (8). Anna is married to Paul (9) in family 4.
writer::PafDatabase threeGenerations() {
  writer::PafDatabase db;
  auto person = [&](const char* given, char sex) {
    return db.addPerson({.surname = "MILLER", .given = {given, "", ""}, .sex = sex});
  };
  Rin anna = person("Anna", 'F');
  Rin jakob = person("Jakob", 'M');
  Rin eva = person("Eva", 'F');
  db.setParents(anna, db.marry(jakob, eva));
  Link jakobsParents = db.marry(person("Hans", 'M'), person("Grete", 'F'));
  db.setParents(jakob, jakobsParents);
  db.setParents(eva, db.marry(person("Karl", 'M'), person("Marie", 'F')));
  db.setParents(person("Lena", 'F'), jakobsParents);
  // Gives Anna a family of her own, 4, besides her parents' family 1, so that a mix-up of the two
  // links in record 1 would show.
  db.marry(person("Paul", 'M'), anna);
  return db;
}

class IndexFitTest : public ::testing::Test, protected testing::SessionFixture {
 protected:
  IndexFitTest() {
    useTempDirAsPafDirectory();
    threeGenerations().write(dir_.path());
  }

  // The index as the builder writes it for the base and generations.
  std::vector<IndexRecord> built(const std::string& base, const std::string& generations) {
    console_.typeLine(base).typeLine(generations);
    buildIndex(context_);
    std::string bytes = dir_.read("trevol.idx");
    std::vector<IndexRecord> records;
    // Only whole records are decoded: 84 bytes give the offsets 0 to 72, seven records, and a
    // shorter rest would be left out.
    for (std::size_t at = 0; at + kIndexRecordLength <= bytes.size(); at += kIndexRecordLength) {
      records.push_back(
          decodeIndexRecord(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, kIndexRecordLength)));
    }
    return records;
  }

  bool fits(const std::string& indexBytes) {
    dir_.write("trevol.idx", indexBytes);
    return indexFitsPafFiles(files_, {settings_.indexFile, settings_.individualFile, settings_.familyFile});
  }
};

TEST_F(IndexFitTest, EveryIndexTheBuilderWritesFits) {
  // Lena (8) has parents but no family of her own, Paul (9) a family but no parents. Ten
  // generations ask for more than the pedigree holds.
  for (const char* base : {"", "2", "3", "8", "9"}) {
    for (const char* generations : {"1", "2", "3", "10"}) {
      SCOPED_TRACE(std::string("base '") + base + "', " + generations + " generations");
      std::vector<IndexRecord> index = built(base, generations);
      EXPECT_TRUE(fits(testing::raw::indexFile(index)));
    }
  }
}

// Each change of the index of Anna over three generations that a restored
// or other database would show.
TEST_F(IndexFitTest, AnIndexThatNamesOtherPeopleOrFamiliesDoesNotFit) {
  const std::vector<IndexRecord> own = built("", "3");
  ASSERT_EQ(own.size(), 7u);
  ASSERT_TRUE(fits(testing::raw::indexFile(own)));
  using Change = std::function<void(std::vector<IndexRecord>&)>;
  struct Case {
    const char* what;
    Change change;
  };
  const Case cases[] = {
      {"a stranger as the father's father", [](auto& r) { r[3].rin = 8; }},
      {"father and mother swapped", [](auto& r) { std::swap(r[1].rin, r[2].rin); }},
      {"the parents under another family link", [](auto& r) { r[1].family = r[2].family = 2; }},
      {"the base's own family another", [](auto& r) { r[0].family = 2; }},
      {"another base", [](auto& r) { r[0].rin = 8; }},
      {"the base not numbered 1", [](auto& r) { r[0].ahnentafel = 2; }},
      {"a RIN past the individual file", [](auto& r) { r[6].rin = 60000; }},
      {"a RIN of 0", [](auto& r) { r[6].rin = 0; }},
      {"a number whose half is not in the index", [](auto& r) { r[6].ahnentafel = 9; }},
      {"two records of one number", [](auto& r) { r[5].ahnentafel = 5; }},
      {"numbers out of order", [](auto& r) { std::swap(r[3], r[4]); }},
      {"a number that is not whole", [](auto& r) { r[6].ahnentafel = 7.5; }},
      {"a number beyond 2^53 - 1", [](auto& r) { r[6].ahnentafel = std::ldexp(1.0, 53); }},
      {"no records", [](auto& r) { r.clear(); }},
      // Built while Jakob had no parents' family, which the files now hold.
      {"the father's parents missing", [](auto& r) { r.erase(r.begin() + 3, r.begin() + 5); }},
      {"the mother's mother missing", [](auto& r) { r.pop_back(); }},
      {"the mother's father missing", [](auto& r) { r.erase(r.begin() + 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IndexRecord> index = own;
    c.change(index);
    EXPECT_FALSE(fits(testing::raw::indexFile(index)));
  }
  // A trailing part shorter than a record is never read.
  EXPECT_TRUE(fits(testing::raw::indexFile(own) + "\x01\x02\x03"));
}

// Only the people the builder surely expanded must have all their parents
// in the index: those up to the half of the last number. A bound between
// generations (an index of 2.5 generations expands 1 and 2, not 3) leaves
// the people above it without theirs.
TEST_F(IndexFitTest, PeopleBeyondTheExpandedOnesMayLackTheirParents) {
  const std::vector<IndexRecord> own = built("", "3");
  ASSERT_EQ(own.size(), 7u);
  EXPECT_TRUE(fits(testing::raw::indexFile({own.begin(), own.begin() + 5}))) << "2.5 generations";
  EXPECT_TRUE(fits(testing::raw::indexFile({own.begin(), own.begin() + 3}))) << "2 generations";
  EXPECT_FALSE(fits(testing::raw::indexFile({own[0], own[1], own[3]}))) << "Eva missing beside Hans";
}

TEST_F(IndexFitTest, WithoutAFamilyFileOnlyAnIndexOfABaseWithoutFamiliesFits) {
  std::filesystem::remove(dir_.file("marr2.dat"));
  // The fields are number, RIN and family link. Lena's link is 0, which needs no family record to
  // bear it out; the links 1 and 4 below do.
  EXPECT_TRUE(fits(testing::raw::indexFile({{1, 8, 0}})));
  EXPECT_FALSE(fits(testing::raw::indexFile({{1, 8, 1}})));
  EXPECT_FALSE(fits(testing::raw::indexFile({{1, 1, 4}, {2, 2, 1}})));
}

}  // namespace
}  // namespace trevol
