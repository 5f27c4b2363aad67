// Nothing is lost: a database exported and imported again reads as it did,
// every individual's texts, sex, dates, places and links, and every
// family. On the demo database (through both commands), on the royal
// families' GEDCOM where it is present, and on a database of every date
// form and every kind of place and link.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/temp_dir.h"
#include "tools/export/export_fixture.h"
#include "writer/paf_writer.h"

namespace trevol::gedcom_export {
namespace {

using ::trevol::testing::TempDir;
using writer::DateQualifier;
using writer::encodePafDate;

// Looked for beside the source tree, not in it, which is why the test that uses it can be skipped.
const std::string kRoyals = TREVOL_SOURCE_DIR "/../shared/data/ROYALS.GED";

// People are compared by position, so the copy must hold them in the same order as the original,
// not merely the same set.
void expectSameDatabase(const std::string& original, const std::string& copy) {
  fixture::ReadDatabase before = fixture::readDatabase(original);
  fixture::ReadDatabase after = fixture::readDatabase(copy);
  // This has to be an ASSERT: the loop below indexes both lists by the size of the first, and
  // would run past the end of a shorter copy.
  ASSERT_EQ(before.people.size(), after.people.size());
  for (std::size_t i = 0; i < before.people.size(); ++i) EXPECT_EQ(before.people[i], after.people[i]);
  EXPECT_EQ(before.families, after.families);
}

// Exports `original`, imports the GEDCOM into a new directory and compares.
void expectRoundTrip(const std::string& original) {
  ExportReport report;
  std::string gedcom = fixture::exportToString(original, {}, &report);
  TempDir copy;
  gedcom::ImportResult imported = fixture::importInto(gedcom, copy.path());
  // These counts are checked before the databases are compared, so that a failure tells whether
  // the importer already reported a missing record, an unread date or a cut text.
  EXPECT_EQ(imported.endsWithoutTrailerAt, 0u);
  EXPECT_EQ(imported.problemCounts[static_cast<std::size_t>(gedcom::Problem::MissingRecord)], 0u);
  EXPECT_EQ(imported.problemCounts[static_cast<std::size_t>(gedcom::Problem::DateNotRecognised)], 0u);
  EXPECT_EQ(imported.problemCounts[static_cast<std::size_t>(gedcom::Problem::TextCut)], 0u);
  expectSameDatabase(original, copy.path());
}

TEST(RoundTrip, TheDemoDatabaseThroughBothCommands) {
  TempDir work;
  std::string ged = work.file("demo.ged");
  std::string copy = work.file("copy");
  // The messages of the export go to a file of their own, which is printed when the command fails.
  std::string exportLine =
      std::string(TREVOL_EXPORT_COMMAND) + " " + TREVOL_DEMO_DIR + " -o " + ged + " 2>" + work.file("export.err");
  ASSERT_EQ(std::system(exportLine.c_str()), 0) << work.read("export.err");
  std::string importLine = std::string(TREVOL_IMPORT_COMMAND) + " " + ged + " " + copy + " >" + work.file("import.out");
  ASSERT_EQ(std::system(importLine.c_str()), 0);
  // The import's own summary is checked besides the data: it must not report a loss when the
  // databases turn out equal.
  EXPECT_NE(work.read("import.out").find("Everything was carried over."), std::string::npos) << work.read("import.out");
  expectSameDatabase(TREVOL_DEMO_DIR, copy);
}

TEST(RoundTrip, TheRoyalFamilies) {
  if (!std::filesystem::exists(kRoyals))
    GTEST_SKIP() << kRoyals << " is not there; the royal families are not exported";
  std::ifstream in(kRoyals, std::ios::binary);
  // The GEDCOM is first turned into a PAF database, and that database is the original of the
  // comparison. What this first import changes is therefore no failure; only the export and the
  // second import are under test.
  gedcom::ImportResult result = gedcom::importGedcom(in);
  TempDir original;
  result.database.write(original.path());
  expectRoundTrip(original.path());
}

// Every date form in every event, places with empty levels, code page 437
// letters and "@", second marriages, a person without a name.
TEST(RoundTrip, EveryDateFormAndKindOfLink) {
  const PafDate dates[] = {
      encodePafDate(1750, 12, 5),
      encodePafDate(1750, 0, 0, DateQualifier::About, 1),
      encodePafDate(1874, 11, 8, DateQualifier::Before),
      encodePafDate(1987, 1, 2, DateQualifier::After),
      encodePafDate(1750, 6),
      encodePafDate(1750),
      encodePafDate(1799, 3, 0, DateQualifier::Exact, 1),
      encodePafDate(1795, 0, 0, DateQualifier::After, 12),
      encodePafDate(16, 0, 0, DateQualifier::Before, 31),
      encodePafDate(1752, 2, 29),
      encodePafDate(2011, 1, 1),
      encodePafDate(987),
      encodePafDate(47, 5, 2),
      PafDate{},
  };
  const writer::Place places[] = {
      {"Ulm", "Alb-Donau", "W\x81rttemberg", "Deutschland"},
      {"", "Cache", "", "USA"},
      {"Cove", "", "", ""},
      {"", "", "", "England"},
      {},
  };
  writer::PafDatabase db;
  std::size_t n = std::size(dates);
  for (std::size_t i = 0; i < n; ++i) {
    writer::Person p;
    p.surname = i % 3 == 0 ? "M\x81ller" : i % 3 == 1 ? "O'Brien@Home" : "de la Cruz";
    p.given = {"Jos\x82",
               i % 2 ? "Mar\x8E"
                       "a"
                     : "",
               i % 4 == 1 ? "Eva" : ""};
    p.sex = "MFU"[i % 3];
    p.birth = dates[i];
    p.christening = dates[(i + 3) % n];
    p.death = dates[(i + 5) % n];
    p.burial = dates[(i + 7) % n];
    p.birthPlace = places[i % std::size(places)];
    p.christeningPlace = places[(i + 1) % std::size(places)];
    p.deathPlace = places[(i + 2) % std::size(places)];
    p.burialPlace = places[(i + 3) % std::size(places)];
    db.addPerson(p);
  }
  writer::Person nameless;
  nameless.sex = 'U';
  db.addPerson(nameless);
  Link first = db.marry(1, 2, dates[1], places[1]);
  writer::Family again;
  again.husband = 1;
  again.wife = 5;
  again.marriage = dates[6];
  again.marriagePlace = places[3];
  Link second = db.addFamily(again);
  writer::Family alone;
  alone.wife = 8;
  Link widow = db.addFamily(alone);
  db.setOwnFamily(5, second);
  db.setOwnFamily(8, widow);
  for (Rin child : {3, 4}) db.setParents(child, first);
  for (Rin child : {6, 7}) db.setParents(child, second);
  db.setParents(9, widow);
  TempDir original;
  db.write(original.path());
  expectRoundTrip(original.path());
}

// Texts that NAME or SURN cannot carry as they stand read back the same:
// a slash, a comma in a surname, a number the charts show as nothing.
TEST(RoundTrip, NamesNameAndSurnCannotCarryAsTheyStand) {
  const writer::Person people[] = {
      {.surname = "Smith/Smyth", .given = {"Ann", "", ""}},
      {.surname = "'Edna' of Orkney", .given = {"Eithne", "Audna", "/"}},
      {.surname = "of Wessex, Queen", .given = {"Ealhswith", "", ""}},
      {.surname = "Doe", .given = {"Jean/Marie", "Anne", ""}},
      {.surname = "/", .given = {"", "", ""}},
      {.surname = "12", .given = {"John", "", ""}},
  };
  writer::PafDatabase db;
  for (const writer::Person& p : people) db.addPerson(p);
  TempDir original;
  db.write(original.path());
  expectRoundTrip(original.path());
}

// Empty person and family slots are left out of the export and come back
// empty: every RIN and family number is kept.
TEST(RoundTrip, EmptySlotsKeepEveryRinAndFamilyNumber) {
  writer::PafDatabase db;
  writer::Person empty;
  empty.sex = '\0';
  Rin father = db.addPerson(writer::Person{.surname = "Doe", .sex = 'M'});
  db.addPerson(empty);
  db.addPerson(empty);
  Rin mother = db.addPerson(writer::Person{.surname = "Roe", .sex = 'F'});
  db.addPerson(empty);
  Rin child = db.addPerson(writer::Person{.surname = "Doe", .given = {"Ann", "", ""}, .sex = 'F'});
  db.addFamily(writer::Family{});
  Link family = db.marry(father, mother, encodePafDate(1800, 5, 1), {"Bath", "", "", "England"});
  db.setParents(child, family);
  TempDir original;
  db.write(original.path());
  expectRoundTrip(original.path());
  ExportReport report;
  fixture::exportToString(original.path(), {}, &report);
  EXPECT_EQ(report.counts[static_cast<std::size_t>(Doubt::EmptySlot)], 3u);
  EXPECT_EQ(report.counts[static_cast<std::size_t>(Doubt::EmptyFamily)], 1u);
  TempDir copy;
  fixture::importInto(fixture::exportToString(original.path()), copy.path());
  DatabaseSnapshot read(copy.path());
  EXPECT_EQ(read.files().individual(child).parentsFamily(), family);
  EXPECT_EQ(read.files().family(family).wife(), mother);
}

// What GEDCOM cannot give as it stands reads back as the export's notice
// says: one person a row, the chart text of the stored date before and
// after the round trip.
TEST(RoundTrip, DatesGedcomCannotGiveReadBackAsTheirNoticesSay) {
  struct Row {
    PafDate stored;
    const char* before;
    const char* after;
    Doubt doubt;
  };
  const Row rows[] = {
      {encodePafDate(2010, 2, 31), " 31 Feb 2010", " Feb 2010", Doubt::DayNotInMonth},
      {encodePafDate(1900, 0, 0, DateQualifier::Before, 150), " Bef 1900/2050", " Bef 1900", Doubt::DualYearsApart},
      {encodePafDate(1750, 0, 4, DateQualifier::About), " Abt 4 1750", " Abt 1750", Doubt::DayWithoutMonth},
      {encodePafDate(1750, 14, 4), " 4 1750", " 1750", Doubt::MonthBeyondTwelve},
      {encodePafDate(2011, 5, 1), "", "", Doubt::DateNotShown},
  };
  writer::PafDatabase db;
  for (const Row& row : rows) db.addPerson(writer::Person{.surname = "Doe", .birth = row.stored});
  TempDir original;
  db.write(original.path());
  ExportReport report;
  std::string gedcom = fixture::exportToString(original.path(), {}, &report);
  TempDir copy;
  fixture::importInto(gedcom, copy.path());
  DatabaseSnapshot read(copy.path());
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    auto rin = static_cast<Rin>(i + 1);
    EXPECT_EQ(decodePafDate(rows[i].stored), rows[i].before) << rin;
    EXPECT_EQ(decodePafDate(read.files().individual(rin).birthDate()), rows[i].after) << rin;
    ASSERT_LT(i, report.notices.size());
    EXPECT_EQ(report.notices[i].doubt, rows[i].doubt) << rin;
    EXPECT_EQ(report.notices[i].record, "I" + std::to_string(rin));
  }
}

}  // namespace
}  // namespace trevol::gedcom_export
