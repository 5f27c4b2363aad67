// The GEDCOM the export writes: dates, texts and places in their GEDCOM
// form, the records of a small family exactly, the people of a chart, and
// what a hostile database makes it report.

#include "tools/export/gedcom_export.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "testing/raw_records.h"
#include "testing/temp_dir.h"
#include "tools/export/export_fixture.h"
#include "writer/paf_writer.h"

namespace trevol::gedcom_export {
namespace {

using writer::DateQualifier;
using writer::encodePafDate;

// One row of the date table: the stored form, the text expected for it and the doubt expected
// beside it. A doubt of nullopt demands that none is raised, so a date that comes out right with a
// needless notice still fails.
struct DateCase {
  const char* what;
  PafDate stored;
  const char* gedcom;
  std::optional<Doubt> doubt;
};

TEST(GedcomDate, EveryStoredFormHasItsGedcomForm) {
  // The arguments of encodePafDate are year, month, day, qualifier and the years from the first
  // year to the second of a dual one. So 1799 with 1 is 1800, written "/00"; 1795 with 10 is 1805,
  // written "/05"; and 16 with 31 is 47, written "016/47". At 2010 with 255 the second year is too
  // far on for two digits, and only "2010" remains.
  const DateCase cases[] = {
      {"no date", PafDate{}, "", std::nullopt},
      {"exact", encodePafDate(1750, 12, 5), "5 DEC 1750", std::nullopt},
      {"about", encodePafDate(1750, 0, 0, DateQualifier::About), "ABT 1750", std::nullopt},
      {"before", encodePafDate(1874, 11, 8, DateQualifier::Before), "BEF 8 NOV 1874", std::nullopt},
      {"after", encodePafDate(1987, 1, 2, DateQualifier::After), "AFT 2 JAN 1987", std::nullopt},
      {"dual year", encodePafDate(1750, 2, 10, DateQualifier::Exact, 1), "10 FEB 1750/51", std::nullopt},
      {"dual year over a century", encodePafDate(1799, 0, 0, DateQualifier::About, 1), "ABT 1799/00", std::nullopt},
      {"dual year ten on", encodePafDate(1795, 0, 0, DateQualifier::Exact, 10), "1795/05", std::nullopt},
      {"dual year a century on", encodePafDate(2010, 0, 0, DateQualifier::Exact, 255), "2010", Doubt::DualYearsApart},
      {"dual year of an early year", encodePafDate(16, 0, 0, DateQualifier::About, 31), "ABT 016/47", std::nullopt},
      {"month and year", encodePafDate(1750, 6), "JUN 1750", std::nullopt},
      {"year", encodePafDate(1750), "1750", std::nullopt},
      {"early year", encodePafDate(987, 3, 1), "1 MAR 987", std::nullopt},
      {"year of two digits", encodePafDate(47, 5, 2), "2 MAY 047", std::nullopt},
      {"year of one digit", encodePafDate(9, 0, 0, DateQualifier::After), "AFT 009", std::nullopt},
      {"30 February", encodePafDate(1750, 2, 30), "FEB 1750", Doubt::DayNotInMonth},
      {"29 February of a fourth year", encodePafDate(1752, 2, 29), "29 FEB 1752", std::nullopt},
      {"29 February of another year", encodePafDate(1751, 2, 29, DateQualifier::About), "ABT FEB 1751",
       Doubt::DayNotInMonth},
      {"31 April", encodePafDate(1800, 4, 31), "APR 1800", Doubt::DayNotInMonth},
      {"31 December", encodePafDate(1800, 12, 31), "31 DEC 1800", std::nullopt},
      {"last year shown", encodePafDate(2010), "2010", std::nullopt},
      {"year after 2010", encodePafDate(2011, 1, 1), "", Doubt::DateNotShown},
      {"day without month", encodePafDate(1750, 0, 4), "1750", Doubt::DayWithoutMonth},
      {"month 13", encodePafDate(1750, 13, 4, DateQualifier::Before), "BEF 1750", Doubt::MonthBeyondTwelve},
      {"bytes 00 qualifier", PafDate{0x6D, 0x60, 0x00, 0x00}, "BEF 1750", std::nullopt},
  };
  for (const DateCase& c : cases) {
    GedcomDate date = gedcomDate(c.stored);
    // EXPECT and not ASSERT, so one failing row does not hide the rows after it; the label names
    // the row in the message.
    EXPECT_EQ(date.text, c.gedcom) << c.what;
    EXPECT_EQ(date.doubt, c.doubt) << c.what;
  }
}

// Whatever the stored fields hold, the text is empty or a date of the
// GEDCOM 5.5.1 grammar: [BEF|ABT|AFT] [[day] month] year[/two digits],
// the year of three or four digits and the day one its month has.
TEST(GedcomDate, EveryStoredDateReadsByTheGedcomGrammar) {
  // Groups used below: 4 is the day without its blank, 6 the month. The pattern by itself would
  // accept a day directly before a year, as in "5 1750"; the lookup of the month further down
  // catches that. It is static so that the expression is compiled once.
  static const std::regex kGrammar(
      "((BEF|ABT|AFT) )?(([0-9]{1,2}) )?((JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC) )?([0-9]{3,4})(/[0-9]{2})?");
  // February stands at its longest, 29; the loop lowers it to 28 for the years that have no such
  // day.
  const std::map<std::string, int> kLongest = {{"JAN", 31}, {"FEB", 29}, {"MAR", 31}, {"APR", 30},
                                               {"MAY", 31}, {"JUN", 30}, {"JUL", 31}, {"AUG", 31},
                                               {"SEP", 30}, {"OCT", 31}, {"NOV", 30}, {"DEC", 31}};
  // All of these years lie from 1 to 2010, the range the charts show, so each text must hold a
  // year and an empty text fails the match. 1 and 47 need zeros in front to reach three digits,
  // 100 is the first that does not, and 1751 and 1752 lie on either side of the leap year rule.
  for (unsigned year : {1u, 47u, 100u, 1751u, 1752u, 2010u}) {
    // Month and day run from 0, which means not given, to the largest values the stored fields
    // hold, so months beyond twelve and days their month lacks are covered as well.
    for (unsigned month = 0; month <= kLargestStoredMonth; ++month) {
      for (unsigned day = 0; day <= kLargestStoredDay; ++day) {
        // 99 is the last distance two digits can carry and 100 the first they cannot; 0 gives no
        // second year.
        for (unsigned offset : {0u, 1u, 99u, 100u, 255u}) {
          PafDate stored = packPafDate({year, month, day, DateQualifier::About, offset});
          // The text needs a name of its own: the match results hold iterators into it and are
          // read after the match.
          std::string text = gedcomDate(stored).text;
          std::smatch parts;
          // ASSERT, because the groups read below mean nothing after a failed match.
          ASSERT_TRUE(std::regex_match(text, parts, kGrammar)) << "'" << text << "'";
          if (parts[4].matched) {
            // A day without a month leaves group 6 empty, and at() then throws, which fails the
            // test instead of letting the day pass.
            int longest = kLongest.at(parts[6]);
            // Each fourth year has a 29 February, with no exception for centuries: year 100 keeps
            // the day, 1751 does not.
            if (parts[6] == "FEB" && year % 4 != 0) longest = 28;
            EXPECT_LE(std::stoi(parts[4]), longest) << text;
            EXPECT_GE(std::stoi(parts[4]), 1) << text;
          }
        }
      }
    }
  }
}

TEST(GedcomText, CodePageCharactersBecomeUtf8AndAtSignsAreDoubled) {
  EXPECT_EQ(gedcomText("M\x81ller"), "M\xC3\xBCller");
  EXPECT_EQ(gedcomText("Jos\x82"), "Jos\xC3\xA9");
  // A single "@" opens and closes a pointer such as @I1@ in GEDCOM, so one that belongs to a text
  // has to be written twice.
  EXPECT_EQ(gedcomText("a@b"), "a@@b");
  // Byte E1 is the sharp s in code page 437 but an accented a in Latin-1, so a conversion that
  // took the text for Latin-1 would fail here.
  EXPECT_EQ(gedcomText("\xE1"), "\xC3\x9F");
}

TEST(GedcomPlace, EmptyLevelsAtTheEndLeftOutAndBetweenLevelsKept) {
  using Levels = std::array<std::string, 4>;
  EXPECT_EQ(gedcomPlace(Levels{"Cove", "Cache", "Utah", "USA"}), "Cove, Cache, Utah, USA");
  // The last level with a text is the third, so the fourth is dropped while the empty second keeps
  // its place: "Cove", nothing, "Utah" joined with ", " gives "Cove, , Utah".
  EXPECT_EQ(gedcomPlace(Levels{"Cove", "", "Utah", ""}), "Cove, , Utah");
  // The three commas in front keep "England" in the fourth level; without them it would read back
  // as the first.
  EXPECT_EQ(gedcomPlace(Levels{"", "", "", "England"}), ", , , England");
  EXPECT_EQ(gedcomPlace(Levels{"Cove", "", "", ""}), "Cove");
  EXPECT_EQ(gedcomPlace(Levels{"", "Cache", "", ""}), ", Cache");
  EXPECT_EQ(gedcomPlace(Levels{}), "");
}

// A database of one family for the tests below, written anew before each of them. RINs follow the
// order of the addPerson calls: father 1, mother 2, daughter 3, son 4; the one marriage is F1.
class SmallFamilyExport : public ::testing::Test {
 protected:
  void SetUp() override {
    writer::PafDatabase db;
    writer::Person father{.surname = "M\x81ller", .given = {"Johann", "Georg", ""}, .sex = 'M'};
    father.birth = encodePafDate(1750, 12, 5);
    // The empty second level lies before a filled one and must survive as a gap, while the empty
    // fourth must vanish.
    father.birthPlace = {"Ulm", "", "W\x81rttemberg", ""};
    father.death = encodePafDate(1801, 0, 0, DateQualifier::About);
    writer::Person mother{.surname = "Weber", .given = {"Anna", "", ""}, .sex = 'F'};
    // A month and a dual year without a day: 1755 and one year on gives "MAR 1755/56". She has no
    // birth at all, so the export must write no BIRT for her.
    mother.christening = encodePafDate(1755, 3, 0, DateQualifier::Exact, 1);
    // A place without a date: the event must be written all the same, with its PLAC line alone.
    mother.burialPlace = {"", "", "", "Bayern"};
    writer::Person child{.surname = "M\x81ller", .given = {"Eva", "", ""}, .sex = 'F'};
    // No surname and a sex that is neither M nor F: expected are "Jakob //" without a SURN line,
    // and SEX U.
    writer::Person son{.surname = "", .given = {"Jakob", "", ""}, .sex = '?'};
    Rin f = db.addPerson(father);
    Rin m = db.addPerson(mother);
    Rin c = db.addPerson(child);
    Rin s = db.addPerson(son);
    Link family = db.marry(f, m, encodePafDate(1774, 5, 0, DateQualifier::After), {"Ulm", "", "", ""});
    // The son is linked before the daughter on purpose. The CHIL lines must still come in RIN
    // order, I3 before I4.
    db.setParents(s, family);
    db.setParents(c, family);
    db.write(dir_.path());
  }

  ::trevol::testing::TempDir dir_;
};

TEST_F(SmallFamilyExport, WritesTheRecordsExactly) {
  ExportReport report;
  // The empty selection means everyone; the version "test" in the expected header comes from the
  // fixture.
  std::string gedcom = fixture::exportToString(dir_.path(), {}, &report);
  // The whole file is compared, so the order of the records and of the lines within them is fixed
  // here too: a change to the header or to the order of events has to be made in this text as
  // well.
  EXPECT_EQ(gedcom,
            "0 HEAD\n1 SOUR TREVOL\n2 VERS test\n2 NAME trevol-export\n1 SUBM @U1@\n1 GEDC\n2 VERS "
            "5.5.1\n"
            "2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
            "0 @I1@ INDI\n1 NAME Johann Georg /M\xC3\xBCller/\n2 GIVN Johann Georg\n2 SURN "
            "M\xC3\xBCller\n1 SEX M\n"
            "1 BIRT\n2 DATE 5 DEC 1750\n2 PLAC Ulm, , W\xC3\xBCrttemberg\n1 DEAT\n2 DATE ABT "
            "1801\n1 FAMS @F1@\n"
            "0 @I2@ INDI\n1 NAME Anna /Weber/\n2 GIVN Anna\n2 SURN Weber\n1 SEX F\n"
            "1 CHR\n2 DATE MAR 1755/56\n1 BURI\n2 PLAC , , , Bayern\n1 FAMS @F1@\n"
            "0 @I3@ INDI\n1 NAME Eva /M\xC3\xBCller/\n2 GIVN Eva\n2 SURN M\xC3\xBCller\n1 SEX F\n1 "
            "FAMC @F1@\n"
            "0 @I4@ INDI\n1 NAME Jakob //\n2 GIVN Jakob\n1 SEX U\n1 FAMC @F1@\n"
            "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n"
            "1 MARR\n2 DATE AFT MAY 1774\n2 PLAC Ulm\n"
            "0 @U1@ SUBM\n1 NAME trevol-export\n0 TRLR\n");
  EXPECT_EQ(report.individuals, 4u);
  EXPECT_EQ(report.families, 1u);
  // None of the gaps in this family, such as a missing surname, an unknown sex or an empty place
  // level, counts as a doubt.
  EXPECT_TRUE(report.notices.empty());
}

TEST_F(SmallFamilyExport, AChartsPeopleTakeOnlyTheirFamiliesAndPointersAmongThemselves) {
  // One flag for each 16-bit RIN, with the RIN itself as the index, so flag 0 stays unused.
  std::vector<bool> chosen(65536, false);
  // Mother and daughter only. F1 is written because it holds both of them, but without its HUSB
  // line and without the son's CHIL line.
  chosen[2] = chosen[3] = true;
  ExportReport report;
  std::string gedcom = fixture::exportToString(dir_.path(), chosen, &report);
  EXPECT_EQ(gedcom.find("@I1@ INDI"), std::string::npos);
  // Searched without a record tag, so that it rules out the son's record and any pointer to him
  // alike.
  EXPECT_EQ(gedcom.find("@I4@"), std::string::npos);
  EXPECT_NE(gedcom.find("0 @F1@ FAM\n1 WIFE @I2@\n1 CHIL @I3@\n1 MARR\n"), std::string::npos) << gedcom;
  EXPECT_EQ(gedcom.find("HUSB"), std::string::npos);
  EXPECT_EQ(report.individuals, 2u);
  EXPECT_EQ(report.families, 1u);
}

TEST_F(SmallFamilyExport, ARinOfTheListThatHoldsNoPersonIsReported) {
  std::vector<bool> chosen(65536, false);
  // The database ends at RIN 4, so 77 names no one: it is counted as a doubt, and RIN 3 is
  // exported as usual.
  chosen[3] = chosen[77] = true;
  ExportReport report;
  fixture::exportToString(dir_.path(), chosen, &report);
  EXPECT_EQ(report.counts[static_cast<std::size_t>(Doubt::ListedNotInDatabase)], 1u);
  EXPECT_EQ(report.individuals, 1u);
}

// An export of some of the people reports what concerns the records it
// writes, and nothing of the rest of the database.
TEST(SubsetExport, ReportsOnlyWhatConcernsItsRecords) {
  writer::PafDatabase db;
  Rin husband = db.addPerson(writer::Person{.surname = "Doe", .sex = 'M'});
  Rin first = db.addPerson(writer::Person{.surname = "Roe", .sex = 'F'});
  Rin second = db.addPerson(writer::Person{.surname = "Poe", .sex = 'F'});
  Rin stranger = db.addPerson(writer::Person{.surname = "Loe", .sex = 'M'});
  // This person carries two doubts of their own, a surname that is a number and a 30 February,
  // which must show only when RIN 5 is chosen.
  writer::Person numbered{.surname = "7", .sex = 'F'};
  numbered.birth = encodePafDate(1750, 2, 30);
  Rin other = db.addPerson(numbered);
  db.marry(husband, first);
  db.marry(husband, second);  // a further marriage: the husband's own family is F1
  ::trevol::testing::TempDir dir;
  db.write(dir.path());
  struct Row {
    std::vector<Rin> chosen;
    std::vector<std::string> notices;
  };
  // RINs here are husband 1, first wife 2, second wife 3, stranger 4 and the numbered person 5.
  // Choosing the first wife brings in F1, the husband's own family, and so no notice. Choosing the
  // second brings in F2, and the notice about the husband belongs to that record although he is
  // not exported himself.
  const Row rows[] = {
      {{stranger}, {}},
      {{first}, {}},
      {{second}, {"F2: names I1 as husband, whose own family is F1"}},
      {{other, 99},
       {"I99: the list names RIN 99, which holds no person; left out",
        "I5: the surname '7' is a number alone, which the charts show as nothing; left out",
        "I5: BIRT date: '30 Feb 1750' has a day its month does not have; written without the day"}},
  };
  for (const Row& row : rows) {
    std::vector<bool> chosen(kRinCount, false);
    for (Rin rin : row.chosen) chosen[rin] = true;
    ExportReport report;
    fixture::exportToString(dir.path(), chosen, &report);
    std::vector<std::string> shown;
    for (const Notice& n : report.notices) shown.push_back(n.record + ": " + n.detail);
    // Compared as a sequence: notices about the list come before those about the records, and a
    // person's name comes before their events.
    EXPECT_EQ(shown, row.notices) << row.chosen.front();
    // The counts must add up to the notices kept, so that nothing from the rest of the database is
    // counted without being shown. The two agree because these few notices stay far below
    // kNoticesKept.
    std::size_t counted = 0;
    for (std::size_t count : report.counts) counted += count;
    EXPECT_EQ(counted, row.notices.size()) << row.chosen.front();
  }
  // The same database exported whole does report the husband's second marriage, which shows that
  // the silent rows above are due to the selection.
  ExportReport whole;
  fixture::exportToString(dir.path(), {}, &whole);
  EXPECT_EQ(whole.counts[static_cast<std::size_t>(Doubt::SpouseOfOtherFamily)], 1u);
}

// The lines of one person's NAME as the export writes them, for texts a
// NAME, GIVN or SURN line cannot carry as they stand.
struct NameCase {
  const char* what;
  std::string surname;
  std::array<std::string, 3> given;
  const char* lines;  // from NAME to SEX
  std::optional<Doubt> doubt;
};

TEST(GedcomName, NameHoldsTwoSlashesAndSurnNoCommaOfItsOwn) {
  // A text that does not fit is changed only in the line that cannot carry it. "Smith/Smyth" gets
  // a blank for its slash in NAME and stays whole in SURN; a surname with a comma stays whole in
  // NAME and loses its SURN line. Given names are counted in words, not in fields: "Mary Ann" and
  // "Jo" make three and pass, and "Bo" makes the fourth.
  const NameCase cases[] = {
      {"plain", "Smith", {"John", "", ""}, "1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n", std::nullopt},
      {"comma in the surname",
       "of Wessex, Queen",
       {"Ealhswith", "", ""},
       "1 NAME Ealhswith /of Wessex, Queen/\n2 GIVN Ealhswith\n",
       Doubt::CommaInSurname},
      {"slash as a given name",
       "'Edna' of Orkney",
       {"Eithne", "Audna", "/"},
       "1 NAME Eithne Audna /'Edna' of Orkney/\n2 GIVN Eithne Audna /\n2 SURN 'Edna' of Orkney\n",
       Doubt::SlashInName},
      {"slash in the surname",
       "Smith/Smyth",
       {"Ann", "", ""},
       "1 NAME Ann /Smith Smyth/\n2 GIVN Ann\n2 SURN Smith/Smyth\n",
       Doubt::SlashInName},
      {"number as the surname", "12", {"John", "", ""}, "1 NAME John //\n2 GIVN John\n", Doubt::NumberText},
      {"blanks before the surname",
       "  Smith",
       {"John", "", ""},
       "1 NAME John /Smith/\n2 GIVN John\n2 SURN Smith\n",
       Doubt::BlanksAtStart},
      {"given names of four words",
       "Doe",
       {"Mary Ann", "Jo", "Bo"},
       "1 NAME Mary Ann Jo Bo /Doe/\n2 GIVN Mary Ann Jo Bo\n2 SURN Doe\n",
       Doubt::GivenNamesApart},
      {"given names of three words",
       "Doe",
       {"Mary Ann", "Jo", ""},
       "1 NAME Mary Ann Jo /Doe/\n2 GIVN Mary Ann Jo\n2 SURN Doe\n",
       std::nullopt},
      {"a comma in a given name",
       "Doe",
       {"Mary,Ann", "", ""},
       "1 NAME Mary,Ann /Doe/\n2 GIVN Mary,Ann\n2 SURN Doe\n",
       Doubt::GivenNamesApart},
      {"number as a given name",
       "Smith",
       {"3", "Ann", ""},
       "1 NAME Ann /Smith/\n2 GIVN Ann\n2 SURN Smith\n",
       Doubt::NumberText},
  };
  for (const NameCase& c : cases) {
    // A new database for each row, so the person is always I1 and no notice carries over from the
    // row before.
    writer::PafDatabase db;
    db.addPerson(writer::Person{.surname = c.surname, .given = c.given, .sex = 'F'});
    ::trevol::testing::TempDir dir;
    db.write(dir.path());
    ExportReport report;
    std::string gedcom = fixture::exportToString(dir.path(), {}, &report);
    // The first match is the person's line: the header writes its name at level 2, and the
    // submitter's record, which has a "1 NAME" too, stands at the end of the file.
    std::size_t from = gedcom.find("1 NAME");
    std::size_t to = gedcom.find("1 SEX");
    ASSERT_NE(to, std::string::npos) << c.what;
    EXPECT_EQ(gedcom.substr(from, to - from), c.lines) << c.what;
    std::size_t notices = c.doubt ? 1 : 0;
    // ASSERT, because the checks below read the first notice.
    ASSERT_EQ(report.notices.size(), notices) << c.what;
    if (c.doubt) {
      EXPECT_EQ(report.notices[0].doubt, *c.doubt) << c.what;
      EXPECT_EQ(report.notices[0].record, "I1") << c.what;
    }
  }
}

// Families another program may refuse are written as stored, each with a
// notice.
TEST(GedcomFamily, SpousesOfTheOtherSexAndOnePersonAsBothAreReported) {
  writer::PafDatabase db;
  Rin man = db.addPerson(writer::Person{.surname = "Doe", .sex = 'M'});
  Rin woman = db.addPerson(writer::Person{.surname = "Roe", .sex = 'F'});
  Rin unknown = db.addPerson(writer::Person{.surname = "Poe", .sex = 'U'});
  // The first argument of marry becomes the husband and the second the wife, so F1 has both
  // spouses the wrong way round and gets one notice for each.
  db.marry(woman, man);
  db.marry(man, man);
  // A spouse of unknown sex contradicts neither role, so F3 must add nothing to the expected list.
  db.marry(unknown, woman);
  ::trevol::testing::TempDir dir;
  db.write(dir.path());
  ExportReport report;
  std::string gedcom = fixture::exportToString(dir.path(), {}, &report);
  EXPECT_NE(gedcom.find("0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n"), std::string::npos) << gedcom;
  EXPECT_NE(gedcom.find("0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I1@\n"), std::string::npos) << gedcom;
  std::vector<std::string> shown;
  for (const Notice& n : report.notices) {
    // These repeated marriages also raise doubts of other kinds, since F2 and F3 name people whose
    // own family is F1; only the two kinds under test are kept.
    if (n.doubt == Doubt::SpouseOfOtherSex || n.doubt == Doubt::SameSpouseTwice)
      shown.push_back(n.record + ": " + n.detail);
  }
  const std::vector<std::string> expected = {
      "F1: names I2, a woman as husband; written as the files hold it, which another program may refuse",
      "F1: names I1, a man as wife; written as the files hold it, which another program may refuse",
      "F2: names I1, a man as wife; written as the files hold it, which another program may refuse",
      "F2: names I1 as both husband and wife; written as the files hold it, which another program may refuse",
  };
  EXPECT_EQ(shown, expected);
}

// A person's families as spouse are written own family first, then in
// family order, one person as both spouses once; a family's children in
// RIN order, whatever order they were linked in.
TEST(GedcomFamily, FamiliesAndChildrenStandInTheirOrder) {
  writer::PafDatabase db;
  Rin man = db.addPerson(writer::Person{.surname = "Doe", .sex = 'M'});
  Rin first = db.addPerson(writer::Person{.surname = "Roe", .sex = 'F'});
  Rin second = db.addPerson(writer::Person{.surname = "Poe", .sex = 'F'});
  Rin older = db.addPerson(writer::Person{.surname = "Doe", .sex = 'M'});
  Rin younger = db.addPerson(writer::Person{.surname = "Doe", .sex = 'F'});
  Link f1 = db.marry(man, first);
  Link f2 = db.marry(man, second);
  db.marry(man, man);
  // Without this the man's own family would be F1, and own family first could not be told from
  // plain family order. With F2 as his own, the expected order is F2, F1, F3.
  db.setOwnFamily(man, f2);
  // The younger, I5, is linked before the older, I4, so that the order of linking and the order of
  // RINs differ.
  db.setParents(younger, f1);
  db.setParents(older, f1);
  ::trevol::testing::TempDir dir;
  db.write(dir.path());
  std::string gedcom = fixture::exportToString(dir.path(), {}, nullptr);
  // The match runs on to the start of the next record, so a second FAMS for F3, which names him as
  // both spouses, would break it.
  EXPECT_NE(gedcom.find("1 SEX M\n1 FAMS @F2@\n1 FAMS @F1@\n1 FAMS @F3@\n0 @I2@"), std::string::npos) << gedcom;
  EXPECT_NE(gedcom.find("0 @I2@ INDI\n1 NAME /Roe/\n2 SURN Roe\n1 SEX F\n1 FAMS @F1@\n0 @I3@"), std::string::npos)
      << gedcom;
  // CHIL is followed at once by the next record: a marriage with neither date nor place writes no
  // MARR.
  EXPECT_NE(gedcom.find("0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I4@\n1 CHIL @I5@\n0 @F2@"), std::string::npos)
      << gedcom;
  EXPECT_NE(gedcom.find("0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I3@\n0 @F3@"), std::string::npos) << gedcom;
}

// A place level holding a comma reads back as two levels: said so.
TEST(GedcomPlace, ALevelWithACommaIsReported) {
  writer::PafDatabase db;
  writer::Person p{.surname = "Doe"};
  p.birth = encodePafDate(1800);
  p.birthPlace = {"Bath", "Somerset, England", "", ""};
  db.addPerson(p);
  ::trevol::testing::TempDir dir;
  db.write(dir.path());
  ExportReport report;
  std::string gedcom = fixture::exportToString(dir.path(), {}, &report);
  // Two filled levels give three names between commas, so a reader takes "England" for the third
  // level, which the database leaves empty.
  EXPECT_NE(gedcom.find("2 PLAC Bath, Somerset, England\n"), std::string::npos) << gedcom;
  ASSERT_EQ(report.notices.size(), 1u);
  EXPECT_EQ(report.notices[0].doubt, Doubt::CommaInPlaceLevel);
  EXPECT_EQ(report.notices[0].detail,
            "BIRT place level 2 'Somerset, England' holds a comma; written as it stands, it reads back as more levels");
}

// Checks the lines as a GEDCOM reader does: levels that rise by at most
// one, every pointer to a record the file holds, the trailer last.
void expectWellFormed(const std::string& gedcom) {
  std::istringstream in(gedcom);
  std::set<std::string> defined;
  std::vector<std::string> pointers;
  // Starting below zero makes the rule for rising levels demand level 0 of the first line.
  int level = -1;
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    ASSERT_FALSE(line.empty());
    int lineLevel = line[0] - '0';
    // A level may fall by any amount, as from 2 back to 0 at a new record, but rise by one at
    // most, since a line belongs to the nearest line above it that is one level lower.
    ASSERT_LE(lineLevel, level + 1) << line;
    level = lineLevel;
    std::istringstream fields(line);
    std::string lvl, second, third;
    fields >> lvl >> second >> third;
    if (lineLevel == 0 && second.front() == '@') defined.insert(second);
    // A value that begins with "@@" is a text with a doubled at sign and not a pointer, so it is
    // passed over.
    if (lineLevel > 0 && third.size() > 2 && third.front() == '@' && third[1] != '@') pointers.push_back(third);
    last = line;
  }
  EXPECT_EQ(last, "0 TRLR");
  // Checked only after the last line, because pointers run ahead of their records: the header
  // already names @U1@, and people name families that follow them.
  for (const std::string& p : pointers) EXPECT_TRUE(defined.count(p)) << p << " points nowhere";
}

TEST(HostileDatabase, DoubtfulLinksAreReportedAndLeftOut) {
  ::trevol::testing::TempDir dir;
  namespace raw = ::trevol::testing::raw;
  // The files are put together record by record here, which lets links point at nothing. A
  // record's number is its position after the header.
  std::string people = raw::header(kIndividualRecordLength, "5");
  // Surname 2 is the second name record, "Doe"; the first is "ROOT".
  people += raw::individual({.surname = 2, .sex = 'M', .ownFamily = 1, .parentsFamily = 2});   // 1
  people += raw::individual({.surname = 2, .sex = 'F', .ownFamily = 9, .parentsFamily = 1});   // 2
  // A record of nothing but zero bytes is a slot without a person. It keeps its number, so the
  // next record is still RIN 4.
  people += std::string(kIndividualRecordLength, '\0');                                        // 3
  people += raw::individual({.surname = 2, .sex = 'X', .ownFamily = 2, .parentsFamily = 40});  // 4
  std::string families = raw::header(kFamilyRecordLength, "");
  families += raw::family(2, 1);    // F1: I2 is its own child and so its own parent: a loop
  families += raw::family(3, 700);  // F2: an empty slot and a RIN past the end
  families += raw::family(0, 0);    // F3: nobody
  std::string names = raw::header(kNameRecordLength, "1") + raw::name(0, "ROOT", 0) + raw::name(0, "Doe", 0);
  dir.write("indiv2.dat", people);
  dir.write("marr2.dat", families);
  dir.write("name2.dat", names);
  ExportReport report;
  std::string gedcom = fixture::exportToString(dir.path(), {}, &report);
  expectWellFormed(gedcom);
  auto count = [&](Doubt d) { return report.counts[static_cast<std::size_t>(d)]; };
  EXPECT_EQ(count(Doubt::EmptySlot), 1u);
  EXPECT_EQ(count(Doubt::LinkToEmptySlot), 1u);
  EXPECT_EQ(count(Doubt::LinkPastEnd), 3u);  // F9, F40, I700
  EXPECT_EQ(count(Doubt::PedigreeLoop), 1u);
  EXPECT_EQ(count(Doubt::EmptyFamily), 1u);
  EXPECT_EQ(count(Doubt::NotInOwnFamily), 1u);  // I4 names F2, which names nobody it holds
  EXPECT_EQ(count(Doubt::SpouseOfOtherFamily),
            1u);  // F1 names I2, whose own family is F9 (past the end)
  // Four slots less the empty one.
  EXPECT_EQ(report.individuals, 3u);
  // F3 names no one and is left out. F2 is written although neither of its spouses can be, because
  // I1 is its child.
  EXPECT_EQ(report.families, 2u);
  // I4 ends up with no family links: F2 does not name it as a spouse, so there is no FAMS, and F40
  // lies past the end, so there is no FAMC. Its sex, stored as X, is written as U.
  EXPECT_NE(gedcom.find("0 @I4@ INDI\n1 NAME /Doe/\n2 SURN Doe\n1 SEX U\n0 @F1@"), std::string::npos) << gedcom;
}

}  // namespace
}  // namespace trevol::gedcom_export
