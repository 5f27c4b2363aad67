/*
 * Checks the person texts by a round trip: each test fills a PafDatabase, has the fixture write it
 * out and open it as PafFiles, and compares what assemblePersonEntry makes of the records. People
 * are found again by RIN, which follows the order in which they were added, starting at 1. The
 * tests cover surnames and given names, event dates and places, and at the end the name cache,
 * which must give the same texts as reading without it.
 */
#include "charts/person_entry.h"

#include <gtest/gtest.h>

#include "paf/paf_files.h"
#include "testing/temp_dir.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using writer::encodePafDate;
using writer::PafDatabase;
using writer::Person;

// One person's stored names and the texts expected for them. The expected given names include
// their separators, and accented letters are written as single bytes, as they are stored.
struct NameCase {
  const char* label;
  std::string surname;
  std::array<std::string, 3> given;
  std::string expectedSurname;
  std::array<std::string, 3> expectedGiven;
};

class PersonEntryTest : public ::testing::Test {
 protected:
  // People added to db after this call would not be in the files, so a test adds all of them
  // first.
  PafFiles open(const PafDatabase& db) {
    db.write(dir_.path());
    return PafFiles(files_, {dir_.file("indiv2.dat"), dir_.file("marr2.dat"), dir_.file("name2.dat")});
  }

  // The test framework builds a new fixture for each test, so no test sees the files of another.
  testing::TempDir dir_;
  FileSystem files_;
};

TEST_F(PersonEntryTest, SurnamesAndGivenNamesFollowTheirRules) {
  // The separator of the third name depends on the second alone: "none, none, Louise" gives ",,
  // Louise" although no name stands before it, while in "none, Anna, Louise" the second takes ", "
  // as the first one present and the third then takes a blank.
  const std::vector<NameCase> cases = {
      {"plain surname folded", "Miller", {"Anna", "Maria", ""}, "MILLER", {", Anna", " Maria", ""}},
      {"no surname", "", {"Anna", "", ""}, "________", {", Anna", "", ""}},
      {"blank surname", "     ", {"", "", ""}, "________", {"", "", ""}},
      {"UNKNOWN", "UNKNOWN", {"", "", ""}, "________", {"", "", ""}},
      {"leading blank UNKNOWN", " UNKNOWN", {"", "", ""}, "________", {"", "", ""}},
      {"begins with UNKNOWN", "UNKNOWN FATHER", {"", "", ""}, "________", {"", "", ""}},
      {"UNKNOWNS", "UNKNOWNS", {"", "", ""}, "________", {"", "", ""}},
      {"mixed-case Unknown is shown", "Unknown", {"", "", ""}, "UNKNOWN", {"", "", ""}},
      {"van Dyke", "van Dyke", {"", "", ""}, "VAN DYKE", {"", "", ""}},
      {"O'Neil", "O'Neil", {"", "", ""}, "O'NEIL", {"", "", ""}},
      {"accents kept in capitals",
       "M\x81ller-Jim\x82nez",
       {"Ana\x8bs", "", ""},
       "M\x9aLLER-JIM\x90NEZ",
       {", Ana\x8bs", "", ""}},
      {"a small letter without a capital stays", "Mar\xa1n", {"", "", ""}, "MAR\xa1N", {"", "", ""}},
      {"a surname beginning with a number", "3 Miller", {"", "", ""}, "3 MILLER", {"", "", ""}},
      {"Anna, none, Maria", "Miller", {"Anna", "", "Maria"}, "MILLER", {", Anna", "", ",, Maria"}},
      {"none, Anna, none", "Miller", {"", "Anna", ""}, "MILLER", {"", ", Anna", ""}},
      {"Anna, Maria, Louise", "Miller", {"Anna", "Maria", "Louise"}, "MILLER", {", Anna", " Maria", " Louise"}},
      {"none, none, Louise", "Miller", {"", "", "Louise"}, "MILLER", {"", "", ",, Louise"}},
      {"none, Anna, Louise", "Miller", {"", "Anna", "Louise"}, "MILLER", {"", ", Anna", " Louise"}},
  };
  PafDatabase db;
  for (const NameCase& c : cases) {
    Person person;
    person.surname = c.surname;
    person.given = c.given;
    db.addPerson(person);
  }
  PafFiles paf = open(db);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const NameCase& c = cases[i];
    // Case 0 was added first and has RIN 1, so the case at index i is read as RIN i + 1.
    PersonEntry entry = assemblePersonEntry(paf, static_cast<Rin>(i + 1));
    EXPECT_EQ(entry.surname, c.expectedSurname) << c.label;
    EXPECT_EQ(entry.given1, c.expectedGiven[0]) << c.label;
    EXPECT_EQ(entry.given2, c.expectedGiven[1]) << c.label;
    EXPECT_EQ(entry.given3, c.expectedGiven[2]) << c.label;
  }
  // RIN 14 is the case "Anna, none, Maria", at index 13. A case inserted above it shifts this
  // number, and the RIN 1 below stands for the first case in the same way.
  EXPECT_EQ(assemblePersonEntry(paf, 14).nameText(), "MILLER, Anna,, Maria");
  EXPECT_EQ(assemblePersonEntry(paf, 1).nameText(), "MILLER, Anna Maria");
}

TEST_F(PersonEntryTest, SurnameLinkZeroGivesThePlaceholder) {
  PafDatabase db;
  db.addPerson(Person{});
  PafFiles paf = open(db);
  IndividualRecord record = paf.individual(1);
  // Stops the test if the writer gave the empty surname a link of its own, since the check after
  // it would then no longer be about link zero.
  ASSERT_EQ(record.surname(), 0);
  EXPECT_EQ(assemblePersonEntry(paf, record).surname, "________");
}

TEST_F(PersonEntryTest, PlacesKeepLevelOneAndPutCommasBeforeTheOthers) {
  PafDatabase db;
  Person person;
  person.birth = encodePafDate(1750, 12, 5);
  // The same town on levels one and two must appear twice, as equal levels are not merged.
  person.birthPlace = {"Lancaster", "Lancaster", "Pennsylvania", ""};
  person.death = encodePafDate(1801);
  // With level one empty the joined text begins with the comma of level two, and the empty level
  // three adds no comma of its own: ", Lancaster" and ", Pennsylvania" follow each other directly.
  person.deathPlace = {"", "Lancaster", "", "Pennsylvania"};
  db.addPerson(person);
  PafFiles paf = open(db);

  PersonEntry entry = assemblePersonEntry(paf, 1);
  EXPECT_EQ(entry.birth.date, " 5 Dec 1750");
  EXPECT_EQ(entry.birth.place, (std::array<std::string, 4>{"Lancaster", ", Lancaster", ", Pennsylvania", ""}));
  EXPECT_EQ(entry.birth.placeText(), "Lancaster, Lancaster, Pennsylvania");
  EXPECT_EQ(entry.death.date, " 1801");
  EXPECT_EQ(entry.death.place, (std::array<std::string, 4>{"", ", Lancaster", "", ", Pennsylvania"}));
  EXPECT_EQ(entry.death.placeText(), ", Lancaster, Pennsylvania");
}

TEST_F(PersonEntryTest, ChristeningAndBurialPlacesOnlyWithTheirDates) {
  PafDatabase db;
  Person undated;
  undated.christeningPlace = {"Leeds", "", "", ""};
  undated.burialPlace = {"York", "Yorkshire", "", ""};
  // A place of neither birth nor death is read even without its date.
  undated.birthPlace = {"Hull", "", "", ""};
  db.addPerson(undated);
  // Copied once the places are set, so the two people differ only in their christening and burial
  // dates, and a difference in those places can come only from the dates.
  Person dated = undated;
  dated.christening = encodePafDate(1760, 3, 0, writer::DateQualifier::About);
  // A month of zero is left out while the day stays, which gives " 4 1820"; the christening above
  // has day zero and shows only its month and year.
  dated.burial = encodePafDate(1820, 0, 4);
  db.addPerson(dated);
  PafFiles paf = open(db);

  PersonEntry first = assemblePersonEntry(paf, 1);
  EXPECT_EQ(first.christening.date, "");
  EXPECT_EQ(first.christening.placeText(), "");
  EXPECT_EQ(first.burial.date, "");
  EXPECT_EQ(first.burial.placeText(), "");
  EXPECT_EQ(first.birth.placeText(), "Hull");

  PersonEntry second = assemblePersonEntry(paf, 2);
  EXPECT_EQ(second.christening.date, " Abt Mar 1760");
  EXPECT_EQ(second.christening.place, (std::array<std::string, 4>{"Leeds", "", "", ""}));
  EXPECT_EQ(second.burial.date, " 4 1820");
  EXPECT_EQ(second.burial.place, (std::array<std::string, 4>{"York", ", Yorkshire", "", ""}));
}

TEST_F(PersonEntryTest, BurialPlaceFourthLevelComesFromItsOwnField) {
  PafDatabase db;
  Person person;
  person.burial = encodePafDate(1820);
  person.burialPlace = {"A", "B", "C", "D"};
  // The X differs from the D of the burial, so a fourth level taken from the death place would
  // show as "A, B, C, X".
  person.deathPlace = {"", "", "", "X"};
  db.addPerson(person);
  PafFiles paf = open(db);
  EXPECT_EQ(assemblePersonEntry(paf, 1).burial.placeText(), "A, B, C, D");
}

// The cache holds a bounded number of texts: links that share a slot
// replace each other, and every person reads as without the cache, the
// second time round too.
TEST_F(PersonEntryTest, TheNameCacheGivesTheTextsReadWithoutItWhateverSharesItsSlots) {
  PafDatabase db;
  // Each person has a surname of their own, so there are more name texts than the 8192 slots. The
  // slot is the link's low 13 bits: links 5 and 8197 both fall on slot 5, and the later one read
  // replaces the earlier.
  const int people = static_cast<int>(NameTextCache::kSlots) + 200;
  for (int i = 0; i < people; ++i) {
    Person person;
    person.surname = "Surname" + std::to_string(i);
    person.given = {"Given" + std::to_string(i % 7), "", ""};
    person.birth = encodePafDate(1800);
    person.birthPlace = {"Town" + std::to_string(i % 3), "", "County", ""};
    db.addPerson(person);
  }
  PafFiles paf = open(db);
  // Made once, outside the loop over the rounds, so the second round meets slots that the first
  // has filled and partly overwritten.
  NameTextCache cache(paf.nameRecordCount());
  for (int round = 0; round < 2; ++round) {
    // A step of 37 reads 227 people a round, spread over the whole file. As 37 is a multiple of
    // neither 7 nor 3, all the given names and towns still come up.
    for (Rin rin = 1; rin <= static_cast<Rin>(people); rin += 37) {
      SCOPED_TRACE("RIN " + std::to_string(rin) + ", round " + std::to_string(round));
      PersonEntry plain = assemblePersonEntry(paf, paf.individual(rin));
      PersonEntry cached = assemblePersonEntry(paf, paf.individual(rin), &cache);
      EXPECT_EQ(cached.nameText(), plain.nameText());
      EXPECT_EQ(cached.birth.placeText(), plain.birth.placeText());
      // Checks against the text written for this person, whose number is RIN - 1, because the
      // comparisons above would also pass if both readings were wrong in the same way.
      EXPECT_EQ(cached.surname, "SURNAME" + std::to_string(rin - 1));
    }
  }
}

}  // namespace
}  // namespace trevol
