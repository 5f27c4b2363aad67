/*
 * Checks the byte order, the tree lookup and the scan without a screen. The tree tests build name
 * files link by link, which lets them shape trees no ordinary writer would produce, such as cycles
 * and links past the end; two further tests use a written database to show that lookup and scan
 * agree with the writer. In setLinks and setRoot the lower link comes before the higher one.
 */
#include "search/name_search.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "paf/names.h"
#include "search/search_test_support.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::NameFileBytes;
using testing::TempDir;

// Opens a hand-made name file through the same reader the search uses.
class NameTreeTest : public ::testing::Test {
 protected:
  // Writes the file afresh and opens it again for each lookup, and passes the key on unfolded, so
  // a test sees exactly what findNameRecord does with it.
  std::optional<std::int64_t> lookUp(const NameFileBytes& file, std::string_view key) {
    dir_.write("name2.dat", file.bytes());
    PafFiles paf(files_, {"", "", dir_.file("name2.dat")});
    return findNameRecord(paf, key);
  }

  TempDir dir_;
  FileSystem files_;
};

TEST(SortsAboveTest, ComparesBytesAsUnsignedCodesAndShorterFirst) {
  struct Case {
    std::string_view text;
    std::string_view other;
    bool above;
  };
  // The pairs with \xC9 fix the unsigned comparison: as a signed char, code 201 would be -55 and
  // sort below "Z", code 90. Equal texts count as not above, which sends them to the lower side.
  const Case cases[] = {
      {"SMITHSON", "SMITH", true},
      {"SMITH", "SMITHSON", false},
      {"SMITH", "SMITH", false},
      {"NAMEA", "NAME", true},
      {"NAME", "NAME", false},
      {"\xC9", "Z", true},
      {"Z", "\xC9", false},
      {"", "A", false},
      {"A", "", true},
      {"JONES", "SMITH", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sortsAbove(c.text, c.other), c.above) << "'" << c.text << "' above '" << c.other << "'";
  }
}

TEST_F(NameTreeTest, FindsNodesOnBothSidesOfTheRootByTrimmedFoldedText) {
  NameFileBytes file;
  Link brown = file.add("Brown");
  Link adams = file.add("ADAMS");
  Link name = file.add("name");
  Link smith = file.add("Smith");
  Link smithson = file.add("SMITHSON");
  // Below the root stands BROWN with ADAMS and NAME under it, above it SMITHSON with SMITH under
  // it. SMITH is therefore reached by one step up from the root and one step down.
  file.setLinks(brown, adams, name);
  file.setLinks(smithson, smith, 0);
  file.setRoot(brown, smithson);

  EXPECT_EQ(lookUp(file, "BROWN"), recordOfLink(brown));
  EXPECT_EQ(lookUp(file, "ADAMS"), recordOfLink(adams));
  EXPECT_EQ(lookUp(file, "SMITH"), recordOfLink(smith));
  EXPECT_EQ(lookUp(file, "SMITHSON"), recordOfLink(smithson));
  // A key equal to the root's own key lies in the lower part.
  EXPECT_EQ(lookUp(file, "NAME"), recordOfLink(name));
  // Only whole texts match; a trailing blank is part of the key.
  EXPECT_EQ(lookUp(file, "SMITH "), std::nullopt);
  // Sorts below SMITHSON and then below SMITH, whose lower link is 0, so the walk ends there; the
  // start of a stored text is no match.
  EXPECT_EQ(lookUp(file, "SMIT"), std::nullopt);
  EXPECT_EQ(lookUp(file, "SMITHS"), std::nullopt);
  EXPECT_EQ(lookUp(file, "Smith"), std::nullopt);  // keys come folded
  EXPECT_EQ(lookUp(file, "ZED"), std::nullopt);
}

TEST_F(NameTreeTest, ComparesCodesAboveOneHundredAndTwentySevenAsUnsigned) {
  NameFileBytes file;
  Link qa = file.add("QA");
  Link accented = file.add("Q\xE9X");  // folds to Q, code 201, X
  // The accented name hangs on the higher link, since 201 is above "A", code 65. Compared as
  // signed, the key would take the lower link, 0, and be missed.
  file.setLinks(qa, 0, accented);
  file.setRoot(0, qa);
  EXPECT_EQ(lookUp(file, "Q\xC9X"), recordOfLink(accented));
}

TEST_F(NameTreeTest, AKeyEqualToNameIsNotLookedForAboveTheRoot) {
  NameFileBytes file;
  Link name = file.add("NAME");
  // Puts NAME on the side where a key equal to the root's key is not looked for: the lookup takes
  // the lower link, which is 0.
  file.setRoot(0, name);
  EXPECT_EQ(lookUp(file, "NAME"), std::nullopt);
  EXPECT_EQ(lookUp(file, "NAMEA"), std::nullopt);  // found above, not equal, then no link
}

TEST_F(NameTreeTest, ACycleEndsAsNotFound) {
  NameFileBytes file;
  Link a = file.add("MILLER");
  Link b = file.add("JONES");
  file.setLinks(a, b, 0);
  file.setLinks(b, 0, a);  // JONES leads back up to MILLER
  file.setRoot(a, 0);
  // KING lies below MILLER and above JONES, so the walk goes round between the two until it has
  // taken as many steps as the file has records, four with the header and the root.
  EXPECT_EQ(lookUp(file, "KING"), std::nullopt);
  // A cycle does no harm to a name met before the step limit: JONES is the second node visited.
  EXPECT_EQ(lookUp(file, "JONES"), recordOfLink(b));

  NameFileBytes self;
  Link loop = self.add("MILLER");
  // Both links lead back to the node itself, so a key below it and a key above the root both have
  // to be ended by the step limit.
  self.setLinks(loop, loop, loop);
  self.setRoot(loop, loop);
  EXPECT_EQ(lookUp(self, "ADAMS"), std::nullopt);
  EXPECT_EQ(lookUp(self, "ZED"), std::nullopt);
}

TEST_F(NameTreeTest, ALinkBeyondTheEndOfTheFileEndsAsNotFound) {
  NameFileBytes file;
  Link a = file.add("MILLER");
  file.setLinks(a, 99, 3);  // record 4 is one past the last record (3)
  file.setRoot(a, 300);
  // Below the root's key and below MILLER, so it follows link 99.
  EXPECT_EQ(lookUp(file, "ADAMS"), std::nullopt);
  EXPECT_EQ(lookUp(file, "SMITH"), std::nullopt);
  EXPECT_EQ(lookUp(file, "ZED"), std::nullopt);  // from the root
  // The walk stops at the matching node, so bad links in that node do not matter.
  EXPECT_EQ(lookUp(file, "MILLER"), recordOfLink(a));
}

TEST_F(NameTreeTest, LinksAboveThirtyTwoThousandSevenHundredAndSixtySevenAreFollowed) {
  NameFileBytes file;
  Link near = file.add("MILLER");
  // Fills the file up so that the next name added gets link 40000, which read as a signed 16-bit
  // number would be -25536.
  file.padTo(40000);
  Link far = file.add("ADAMS");  // link 40000: bytes 40 9C
  ASSERT_EQ(far, 40000);
  Link farther = file.add("ZED");
  // One far link is followed from a node and the other from the root, so both places must read
  // links as unsigned. The expected records are one above the links, 40001 and 40002.
  file.setLinks(near, far, 0);
  file.setRoot(near, farther);
  EXPECT_EQ(lookUp(file, "ADAMS"), 40001);
  EXPECT_EQ(lookUp(file, "ZED"), 40002);
}

TEST_F(NameTreeTest, AnEmptyTreeOrFileFindsNothing) {
  EXPECT_EQ(lookUp(NameFileBytes(), "SMITH"), std::nullopt);
  dir_.write("name2.dat", "");
  PafFiles paf(files_, {"", "", dir_.file("name2.dat")});
  EXPECT_EQ(findNameRecord(paf, "SMITH"), std::nullopt);
}

TEST_F(NameTreeTest, FindsEveryTextOfAWrittenDatabase) {
  writer::PafDatabase database;
  std::vector<std::string> texts;
  // 7919 and 1000 have no common factor, so the numbers at the ends of the surnames all differ.
  // The first surnames are "van Arnold0" and, for i = 1, "B\xE9ze919".
  for (int i = 0; i < 300; ++i) {
    // Mixed case, blanks inside, and codes above 127 inside the texts.
    std::string surname = (i % 3 == 0 ? "van " : "") + std::string(1, static_cast<char>('A' + i % 26)) +
                          (i % 2 == 0 ? "rnold" : "\xE9ze") + std::to_string(i * 7919 % 1000);
    std::string given = "given" + std::to_string(i);
    writer::Person person;
    person.surname = surname;
    person.given = {given, "", ""};
    database.addPerson(person);
    texts.push_back(surname);
    texts.push_back(given);
  }
  database.write(dir_.path());
  PafFiles paf(files_, {"", "", dir_.file("name2.dat")});
  for (const std::string& text : texts) {
    std::optional<std::int64_t> record = findNameRecord(paf, foldNameCase(text));
    ASSERT_TRUE(record) << text;
    // Compares texts, because the place of a name in the file is the writer's choice.
    EXPECT_EQ(foldNameCase(trimNameText(paf.nameAtRecord(*record).text())), foldNameCase(text));
  }
  // The last given name written is given299, so this key is one past the end of the series.
  EXPECT_EQ(findNameRecord(paf, "GIVEN300"), std::nullopt);
  // No person bears this name, and the root does not count as a match for its own key.
  EXPECT_EQ(findNameRecord(paf, "NAME"), std::nullopt);
}

// The scan alone, with no screen: the matches of the names typed, in RIN
// order, up to the highest RIN.
TEST(NameScan, GivesTheMatchesOfTheTypedNamesInRinOrder) {
  TempDir dir;
  FileSystem files;
  writer::PafDatabase database;
  // RINs follow the order of the calls, as the numbers beside them show.
  auto person = [&](const char* surname, const char* given) {
    writer::Person p;
    p.surname = surname;
    p.given = {given, "", ""};
    database.addPerson(p);
  };
  person("Smith", "John");     // 1
  person("Brown", "John");     // 2
  person("Smith", "Anna");     // 3
  person("Smith", "John");     // 4
  person("Smithson", "John");  // 5
  database.write(dir.path());
  RunSettings settings;
  settings.usePafDirectory(dir.withSeparator());
  SearchFiles search(files, settings);
  struct Case {
    const char* last;
    const char* first;
    std::vector<Rin> matches;  // empty: a name is not in the tree
  };
  // An empty first name takes in RINs 1, 3 and 4, while JOHN drops Anna at 3. Smithson has a name
  // record of its own and so does not turn up under smith.
  const Case cases[] = {
      {"smith", "", {1, 3, 4}}, {"Smith", "JOHN", {1, 4}}, {"brown", "john", {2}},
      {"smith", "mary", {}},    {"jones", "", {}},         {"smithson", "", {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.last) + ", " + c.first);
    std::optional<NameScan> scan = NameScan::start(search, c.last, c.first);
    // An empty list can stand for "no scan" because each such case has a name that is in no
    // record. Brown with Anna would not fit here: both names exist, so a scan would start and then
    // find nothing.
    ASSERT_EQ(scan.has_value(), !c.matches.empty());
    if (!scan) continue;
    std::vector<Rin> found;
    while (std::optional<NameMatch> match = scan->next()) {
      found.push_back(match->rin);
      // Reads the individual again by RIN, which would show a RIN and a record that are out of
      // step by one.
      EXPECT_EQ(recordOfLink(match->record.surname()),
                recordOfLink(search.individuals.individual(match->rin).surname()));
    }
    EXPECT_EQ(found, c.matches);
    EXPECT_FALSE(scan->next()) << "the scan stays at its end";
  }
}

}  // namespace
}  // namespace trevol
