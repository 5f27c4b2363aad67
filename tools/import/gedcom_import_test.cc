/*
 * Checks the GEDCOM import from text to stored PAF files, then the command built on it. One ANSEL
 * sample feeds two tests: one writes the database to a temporary directory and reads it back field
 * by field, the other compares problem counts and the lines and records named in the notices.
 * Smaller texts built in place cover references, kept numbers, character sets and size limits. The
 * last tests replace database files on a real and on a simulated failing disk, and check the
 * command's exit status and output. Line numbers of the sample are part of the expectations.
 */
#include "tools/import/gedcom_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "paf/names.h"
#include "paf/paf_files.h"
#include "platform/file_system.h"
#include "search/name_search.h"
#include "testing/memory_disk.h"
#include "testing/temp_dir.h"
#include "tools/import/database_replacement.h"
#include "tools/import/import_command.h"
#include "writer/paf_writer.h"

namespace trevol::gedcom {
namespace {

using testing::TempDir;
using writer::DateQualifier;
using writer::encodePafDate;

// Every construct the import maps, in ANSEL with CR LF line ends.
const char* const kSample[] = {
    "0 HEAD",
    "1 SOUR TREVOL TEST",
    "1 GEDC",
    "2 VERS 5.5.1",
    "1 CHAR ANSEL",
    "0 @I1@ INDI",  // line 6
    "1 NAME John Henry Paul /Ashworth/",
    "1 SEX M",
    "1 BIRT",
    "2 DATE 5 DEC 1750",
    "2 PLAC Lancaster, Lancaster, Pennsylvania, USA",
    "1 CHR",
    "2 DATE ABT 1751",
    "2 PLAC St James",
    "1 DEAT",
    "2 DATE BEF 1810/11",
    "2 PLAC , York",
    "1 BURI",
    "2 DATE AFT MAR 1810",
    "2 PLAC Holy Trinity, Micklegate, York, Yorks, England",  // line 20
    "1 FAMS @F1@",
    "1 FAMS @F3@",
    "1 FAMC @F9@",
    "0 @I2@ INDI",
    "1 NAME Mary /M\xE8uller/",
    "1 SEX F",
    "1 BIRT",
    "2 DATE BET 1752 AND 1755",
    "1 FAMS @F1@",
    "0 @I3@ INDI",  // line 30
    "1 NAME Anne Maria Louisa Charlotte /Ashworth/ Jr.",
    "1 SEX F",
    "1 BIRT",
    "2 DATE FROM 1776 TO 1777",
    "1 FAMC @F2@",
    "2 PEDI adopted",
    "1 FAMC @F1@",
    "2 PEDI birth",
    "0 @I4@ INDI",
    "1 NAME Bartholomew-Maximilian /Wolfeschlegelsteinhausen/",  // line 40
    "1 SEX U",
    "1 BIRT",
    "2 DATE (in the great frost)",
    "1 CHR",
    "2 DATE 4100",
    "1 DEAT",
    "2 DATE 2015",
    "0 @I5@ INDI",
    "1 NAME /Ashworth/",
    "1 BAPM",  // line 50
    "2 DATE 2 JAN 1780",
    "2 PLAC Leeds",
    "this is not a GEDCOM line",
    "0 @I6@ INDI",
    "1 NAME",
    "2 GIVN Peter",
    "2 SURN Smith",
    "1 SEX m",
    "1 FAMS @F2@",
    "0 @I7@ INDI",  // line 60
    "1 NAME Ren\xE2"
    "e /Du Pont/",
    "1 NOTE A note",
    "2 CONC  that goes on",
    "1 BIRT",
    "2 PLAC Qu\xE2"
    "ebec,",
    "3 CONC  Canada",
    "0 @F1@ FAM",
    "1 HUSB @I1@",
    "1 WIFE @I2@",
    "1 CHIL @I3@",  // line 70
    "1 CHIL @I4@",
    "1 MARR",
    "2 DATE 1 JUN 1775",
    "2 PLAC Lancaster",
    "0 @F2@ FAM",
    "1 HUSB @I6@",
    "1 WIFE @I5@",
    "1 CHIL @I3@",
    "0 @F3@ FAM",
    "1 HUSB @I1@",  // line 80
    "1 WIFE @I99@",
    "0 TRLR",
};

std::string sampleFile() {
  std::string bytes;
  for (const char* line : kSample) bytes += std::string(line) + "\r\n";
  return bytes;
}

// Passes the bytes on as a std::string with its own length, not as a C string, so the zero bytes
// of UTF-16 text would reach the reader too.
ImportResult importText(const std::string& bytes) {
  std::istringstream in(bytes);
  return importGedcom(in);
}

// The imported database, written and read back through the program's own
// readers.
struct Imported {
  // Imports first, because result is the first member, then writes the files and opens them last.
  // paf is optional so that it can be built in the constructor body, after the write.
  explicit Imported(const std::string& bytes) : result(importText(bytes)) {
    result.database.write(dir.path());
    paf.emplace(files, PafFiles::Names{dir.file("indiv2.dat"), dir.file("marr2.dat"), dir.file("name2.dat")});
  }
  std::string text(Link link) const { return readNameText(*paf, link); }
  // Turns the links of a place into texts, one for each level. A link of 0 reads as an empty text,
  // so the single level Leeds compares equal to "Leeds" followed by three empty texts.
  std::vector<std::string> place(const PlaceLinks& links) const {
    std::vector<std::string> texts;
    for (Link l : links) texts.push_back(text(l));
    return texts;
  }
  std::size_t count(Problem problem) const { return result.problemCounts[static_cast<std::size_t>(problem)]; }

  ImportResult result;
  TempDir dir;
  FileSystem files;
  // Declared last and so destroyed first, before the FileSystem it was opened with and the
  // temporary directory that holds its files. Keep this order.
  std::optional<PafFiles> paf;
};

using Texts = std::vector<std::string>;

// Reads the sample back through the PAF readers, so a wrong link or code in the written files
// shows up as well as a wrong mapping. The ids rise from @I1@ to @I7@ without a gap, so a RIN here
// equals the number in the id.
TEST(GedcomImport, MapsEveryConstructOfTheSample) {
  Imported db(sampleFile());
  const PafFiles& paf = *db.paf;
  // Stops the test at once when the count is off, since the checks below read records 1 to 7.
  ASSERT_EQ(paf.highestRin(), 7);
  EXPECT_EQ(db.result.database.familyCount(), 3u);
  EXPECT_EQ(db.result.charset, "ANSEL, as the file's CHAR line says");

  IndividualRecord john = paf.individual(1);
  EXPECT_EQ(db.text(john.surname()), "Ashworth");
  // The part of the name before the slashes is split at blanks into separate given names. The
  // surname between the slashes stays whole, as "Du Pont" further down shows.
  EXPECT_EQ((Texts{db.text(john.givenName(1)), db.text(john.givenName(2)), db.text(john.givenName(3))}),
            (Texts{"John", "Henry", "Paul"}));
  EXPECT_EQ(john.sex(), 'M');
  EXPECT_EQ(john.birthDate(), encodePafDate(1750, 12, 5));
  EXPECT_EQ(db.place(john.birthPlace()), (Texts{"Lancaster", "Lancaster", "Pennsylvania", "USA"}));
  EXPECT_EQ(john.christeningDate(), encodePafDate(1751, 0, 0, DateQualifier::About));
  EXPECT_EQ(db.place(john.christeningPlace()), (Texts{"St James", "", "", ""}));
  // BEF gives the qualifier and 1810 the year. The 1 at the end goes with the double year 1810/11,
  // whose second year is one later.
  EXPECT_EQ(john.deathDate(), encodePafDate(1810, 0, 0, DateQualifier::Before, 1));
  EXPECT_EQ(john.deathPlace()[0], 0) << "an empty level is no text";
  // The empty first level of ", York" keeps its place: York stays at the second level instead of
  // moving up.
  EXPECT_EQ(db.place(john.deathPlace()), (Texts{"", "York", "", ""}));
  EXPECT_EQ(john.burialDate(), encodePafDate(1810, 3, 0, DateQualifier::After));
  // Five levels go into four places. The first three keep their own, and the fourth takes the rest
  // with its comma, "Yorks, England", which at 14 characters is within the 17 a text can hold. The
  // report counts this as PlaceLevelsJoined.
  EXPECT_EQ(db.place(john.burialPlace()), (Texts{"Holy Trinity", "Micklegate", "York", "Yorks, England"}));
  EXPECT_EQ(john.ownFamily(), 1) << "the first FAMS";
  EXPECT_EQ(john.parentsFamily(), 0) << "a FAMC to a missing family";

  IndividualRecord mary = paf.individual(2);
  // ANSEL puts an accent before its letter, so the bytes E8 and u of the sample become the single
  // code page 437 byte 81, u with diaeresis.
  EXPECT_EQ(db.text(mary.surname()), "M\x81ller");
  EXPECT_EQ(db.text(mary.givenName(1)), "Mary");
  EXPECT_EQ(mary.givenName(2), 0);
  EXPECT_EQ(mary.sex(), 'F');
  // A range keeps its first year, marked as about: BET 1752 AND 1755 becomes about 1752. Anne's
  // period FROM 1776 TO 1777 below keeps its first year too, but without a qualifier.
  EXPECT_EQ(mary.birthDate(), encodePafDate(1752, 0, 0, DateQualifier::About));
  EXPECT_EQ(mary.ownFamily(), 1);

  IndividualRecord anne = paf.individual(3);
  // A record takes three given names, so Charlotte, the fourth in the sample, is left out and
  // reported as GivenNamesDropped.
  EXPECT_EQ((Texts{db.text(anne.givenName(1)), db.text(anne.givenName(2)), db.text(anne.givenName(3))}),
            (Texts{"Anne", "Maria", "Louisa"}));
  // Compares the links, not the texts: equal names are stored once and shared, so both records
  // must point to the same name record.
  EXPECT_EQ(anne.surname(), john.surname());
  EXPECT_EQ(anne.birthDate(), encodePafDate(1776));
  EXPECT_EQ(anne.parentsFamily(), 1) << "the birth family before an earlier adoptive one";
  EXPECT_EQ(anne.ownFamily(), 0);

  IndividualRecord bart = paf.individual(4);
  // Texts are cut at 17 characters. The surname has 24 and loses its last 7, "nhausen"; the given
  // name is cut after "Maxim" by the same rule.
  EXPECT_EQ(db.text(bart.surname()), "Wolfeschlegelstei");
  EXPECT_EQ(db.text(bart.givenName(1)), "Bartholomew-Maxim");
  EXPECT_EQ(bart.sex(), 'U');
  EXPECT_EQ(bart.birthDate(), PafDate{}) << "a phrase is no date";
  EXPECT_EQ(bart.christeningDate(), PafDate{}) << "year 4100 cannot be held";
  EXPECT_EQ(bart.deathDate(), encodePafDate(2015)) << "stored although the charts show it not";
  EXPECT_EQ(bart.parentsFamily(), 1) << "from the family's CHIL";

  IndividualRecord fifth = paf.individual(5);
  EXPECT_EQ(db.text(fifth.surname()), "Ashworth");
  EXPECT_EQ(fifth.givenName(1), 0);
  EXPECT_EQ(fifth.sex(), 'U') << "no SEX line";
  EXPECT_EQ(fifth.christeningDate(), encodePafDate(1780, 1, 2)) << "BAPM when there is no CHR";
  EXPECT_EQ(db.place(fifth.christeningPlace()), (Texts{"Leeds", "", "", ""}));
  EXPECT_EQ(fifth.ownFamily(), 2) << "from the family's WIFE";

  IndividualRecord peter = paf.individual(6);
  EXPECT_EQ(db.text(peter.surname()), "Smith");
  EXPECT_EQ(db.text(peter.givenName(1)), "Peter");
  EXPECT_EQ(peter.sex(), 'M');
  EXPECT_EQ(peter.ownFamily(), 2);

  IndividualRecord rene = paf.individual(7);
  EXPECT_EQ(db.text(rene.surname()), "Du Pont");
  EXPECT_EQ(db.text(rene.givenName(1)), "Rene") << "a last letter above code 127 would be trimmed as filler";
  // CONC is joined to PLAC before the place is split at its commas. The accented letter inside the
  // word keeps its code page 437 byte 82, unlike the last letter of the given name above. The
  // literal is broken in two because b is a hexadecimal digit and would be read as part of the
  // escape.
  EXPECT_EQ(db.place(rene.birthPlace()), (Texts{"Qu\x82"
                                                "bec",
                                                "Canada", "", ""}));

  FamilyRecord f1 = paf.family(1);
  EXPECT_EQ(f1.husband(), 1);
  EXPECT_EQ(f1.wife(), 2);
  EXPECT_EQ(f1.marriageDate(), encodePafDate(1775, 6, 1));
  EXPECT_EQ(db.place(f1.marriagePlace()), (Texts{"Lancaster", "", "", ""}));
  EXPECT_EQ(paf.family(2).husband(), 6);
  EXPECT_EQ(paf.family(2).wife(), 5);
  EXPECT_EQ(paf.family(3).husband(), 1);
  EXPECT_EQ(paf.family(3).wife(), 0) << "a WIFE to a missing individual";

  // The name search finds the imported names.
  for (const char* name : {"ASHWORTH", "M\x81LLER", "SMITH", "WOLFESCHLEGELSTEI", "LANCASTER", "DU PONT"})
    EXPECT_TRUE(findNameRecord(paf, foldNameCase(name)).has_value()) << name;
  // The search must arrive at the very record that John's surname link names, not just at some
  // record with the same text.
  EXPECT_EQ(findNameRecord(paf, "ASHWORTH"), recordOfLink(john.surname()));
}

TEST(GedcomImport, ReportsEveryLossWithItsLineAndRecord) {
  ImportResult result = importText(sampleFile());
  struct Expected {
    Problem problem;
    std::size_t count;
  };
  const Expected expected[] = {
      {Problem::TextCut, 2},           {Problem::GivenNamesDropped, 1},
      {Problem::NameSuffixDropped, 1}, {Problem::NameFromPieces, 0},
      {Problem::PrefixDropped, 0},     {Problem::NumberNotShown, 0},
      {Problem::PlaceLevelsJoined, 1}, {Problem::PlaceNumberLeftOut, 0},
      {Problem::PlaceWithoutDate, 1},  {Problem::DateNotRecognised, 1},
      {Problem::DateReadFromWords, 0}, {Problem::JulianDate, 0},
      {Problem::BeforeChrist, 0},      {Problem::DateCannotBeHeld, 1},
      {Problem::DateNotShown, 1},      {Problem::FurtherFamily, 1},
      {Problem::MissingRecord, 2},     {Problem::SkippedLine, 1},
      {Problem::UnknownCharset, 0},    {Problem::CharacterReplaced, 0},
      {Problem::Transliterated, 0},    {Problem::LastLetterPlain, 1},
      {Problem::NoBirthFamily, 0},     {Problem::PedigreeLoop, 0},
      {Problem::RecordCut, 0},         {Problem::LineCut, 0},
  };
  // A new kind of Problem needs a row in the table above, or this check stops the test.
  ASSERT_EQ(std::size(expected), kProblemCount);
  for (const Expected& e : expected) {
    EXPECT_EQ(result.problemCounts[static_cast<std::size_t>(e.problem)], e.count) << problemSummary(e.problem, e.count);
  }
  auto find = [&](Problem problem) {
    for (const Notice& n : result.notices) {
      if (n.problem == problem) return n;
    }
    return Notice{problem, 0, "", "none"};
  };
  Notice cut = find(Problem::TextCut);
  EXPECT_EQ(cut.line, 40u);
  EXPECT_EQ(cut.record, "@I4@");
  EXPECT_NE(cut.detail.find("Wolfeschlegelsteinhausen"), std::string::npos) << cut.detail;
  Notice dropped = find(Problem::GivenNamesDropped);
  EXPECT_EQ(dropped.line, 31u);
  EXPECT_NE(dropped.detail.find("Charlotte"), std::string::npos) << dropped.detail;
  EXPECT_NE(find(Problem::NameSuffixDropped).detail.find("Jr."), std::string::npos);
  EXPECT_EQ(find(Problem::PlaceLevelsJoined).line, 20u);
  EXPECT_EQ(find(Problem::DateNotRecognised).line, 43u);
  EXPECT_EQ(find(Problem::DateCannotBeHeld).line, 45u);
  EXPECT_EQ(find(Problem::DateNotShown).line, 47u);
  EXPECT_EQ(find(Problem::FurtherFamily).line, 22u);
  EXPECT_EQ(find(Problem::SkippedLine).line, 53u);
  // Two references are missing their record. The one in John's FAMC must come first, ahead of the
  // WIFE in @F3@.
  Notice missing = find(Problem::MissingRecord);
  EXPECT_EQ(missing.record, "@I1@");
  EXPECT_NE(missing.detail.find("@F9@"), std::string::npos);
  Notice plain = find(Problem::LastLetterPlain);
  EXPECT_EQ(plain.line, 61u) << "the last letter of Ren\xE9, made plain, is no character code page 437 lacks";
  EXPECT_EQ(plain.record, "@I7@");
  EXPECT_EQ(plain.detail, "'Ren\u00E9' stored as 'Rene': PAF readers drop an accented last letter");
}

// A reference finds the record of its id among the records of its kind,
// wherever in the file that record stands; the first record of an id is
// the one; @VOID@ and an empty value are no one.
TEST(GedcomImport, ReferencesFindTheFirstRecordOfTheirIdAndKind) {
  // A case gives just its records; a HEAD with a UTF-8 CHAR line and a TRLR are put around them
  // below. The vectors run in number order from 1, so the first entry of ownFamilies belongs to
  // RIN 1, and 0 means no link.
  struct Case {
    const char* what;
    std::string records;
    std::vector<Link> ownFamilies;            // by RIN
    std::vector<Link> parentsFamilies;        // by RIN
    std::vector<std::array<Rin, 2>> spouses;  // by family number
    std::vector<std::string> missing;
  };
  // In the first case both @X1@ get number 1, each among its own kind, and the child gets family 1
  // from CHIL without a FAMC of its own. In the second both persons are kept, as RIN 1 and 2, but
  // HUSB and CHIL lead to RIN 1. In the third the empty and @VOID@ lines are passed over, so the
  // second HUSB line, @I2@, gives the husband and nothing is reported as missing.
  const Case cases[] = {
      {"a reference before its record, one id for a person and a family",
       "0 @X1@ FAM\n1 HUSB @X1@\n1 CHIL @I2@\n0 @X1@ INDI\n1 NAME /A/\n1 FAMS @X1@\n0 @I2@ INDI\n1 NAME /B/\n",
       {1, 0},
       {0, 1},
       {{1, 0}},
       {}},
      {"two records of one id",
       "0 @I1@ INDI\n1 NAME /A/\n0 @I1@ INDI\n1 NAME /B/\n0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I9@\n1 CHIL @I1@\n",
       {1, 0},
       {1, 0},
       {{1, 0}},
       {"refers to '@I9@', which the file does not have"}},
      {"no one",
       "0 @I1@ INDI\n1 FAMC @VOID@\n1 FAMC @F1@\n0 @I2@ INDI\n1 FAMS\n1 FAMS @VOID@\n0 @F1@ FAM\n1 HUSB\n"
       "1 HUSB @I2@\n1 WIFE @VOID@\n1 CHIL @I1@\n",
       {0, 1},
       {1, 0},
       {{2, 0}},
       {}},
  };
  for (const Case& c : cases) {
    ImportResult result = importText("0 HEAD\n1 CHAR UTF-8\n" + c.records + "0 TRLR\n");
    const writer::PafDatabase& db = result.database;
    std::vector<Link> own;
    std::vector<Link> parents;
    // Runs up to the database's own count, so the comparisons below also fail when there is a
    // record too many or too few.
    for (std::size_t rin = 1; rin <= db.personCount(); ++rin) {
      own.push_back(db.ownFamily(static_cast<Rin>(rin)));
      parents.push_back(db.parentsFamily(static_cast<Rin>(rin)));
    }
    std::vector<std::array<Rin, 2>> spouses;
    for (std::size_t f = 1; f <= db.familyCount(); ++f)
      spouses.push_back({db.husband(static_cast<Link>(f)), db.wife(static_cast<Link>(f))});
    std::vector<std::string> missing;
    for (const Notice& n : result.notices) {
      if (n.problem == Problem::MissingRecord) missing.push_back(n.detail);
    }
    EXPECT_EQ(own, c.ownFamilies) << c.what;
    EXPECT_EQ(parents, c.parentsFamilies) << c.what;
    EXPECT_EQ(spouses, c.spouses) << c.what;
    EXPECT_EQ(missing, c.missing) << c.what;
  }
}

// A file numbered as trevol-export numbers its records keeps the numbers,
// the ones it leaves out as empty slots; any other file is numbered in
// the order of its records.
TEST(GedcomImport, KeepsTheNumbersOfAFileNumberedAsTheExportNumbers) {
  struct Row {
    const char* what;
    std::vector<std::string> people;    // ids, in the file's order
    std::vector<std::string> families;  // ids; each names the person of its place in `people` as husband
    std::vector<std::string> surnames;  // by RIN, "" for an empty slot
    std::vector<Rin> husbands;          // by family number, 0 for an empty slot
  };
  // People and families are judged apart. @I2@ and @I5@ rise, so they become RIN 2 and 5, with 1,
  // 3 and 4 empty. Falling ids, the leading zero of @I01@ or the letter P make the people count 1,
  // 2 in file order. The families beside @P1@ and @P3@ still keep their numbers 1 and 3, with 2 as
  // an empty slot.
  const Row rows[] = {
      {"numbered with gaps", {"@I2@", "@I5@"}, {"@F3@", "@F4@"}, {"", "P1", "", "", "P2"}, {0, 0, 2, 5}},
      {"people with gaps only", {"@I1@", "@I3@"}, {"@F1@", "@F2@"}, {"P1", "", "P2"}, {1, 3}},
      {"not rising", {"@I5@", "@I2@"}, {"@F1@", "@F2@"}, {"P1", "P2"}, {1, 2}},
      {"leading zero", {"@I01@", "@I3@"}, {"@F1@", "@F2@"}, {"P1", "P2"}, {1, 2}},
      {"another letter", {"@P1@", "@P3@"}, {"@F1@", "@F3@"}, {"P1", "P2"}, {1, 0, 2}},
      {"families only", {"@I1@", "@I2@"}, {"@F2@", "@F7@"}, {"P1", "P2"}, {0, 1, 0, 0, 0, 0, 2}},
  };
  for (const Row& row : rows) {
    std::string file = "0 HEAD\n1 CHAR UTF-8\n";
    // The person at index i gets the surname P followed by i + 1 and a FAMS to the family at the
    // same index, whose HUSB points back. The surname then shows which record landed in which
    // slot.
    for (std::size_t i = 0; i < row.people.size(); ++i)
      file += "0 " + row.people[i] + " INDI\n1 NAME /P" + std::to_string(i + 1) + "/\n1 SEX M\n1 FAMS " +
              row.families[i] + "\n";
    for (std::size_t i = 0; i < row.families.size(); ++i)
      file += "0 " + row.families[i] + " FAM\n1 HUSB " + row.people[i] + "\n";
    file += "0 TRLR\n";
    ImportResult result = importText(file);
    writer::PafDatabase& db = result.database;
    std::vector<std::string> surnames;
    for (std::size_t rin = 1; rin <= db.personCount(); ++rin)
      surnames.push_back(db.person(static_cast<Rin>(rin)).surname);
    EXPECT_EQ(surnames, row.surnames) << row.what;
    std::vector<Rin> husbands;
    for (std::size_t f = 1; f <= db.familyCount(); ++f) husbands.push_back(db.family(static_cast<Link>(f)).husband);
    EXPECT_EQ(husbands, row.husbands) << row.what;
    for (std::size_t rin = 1; rin <= db.personCount(); ++rin) {
      const writer::Person& p = db.person(static_cast<Rin>(rin));
      // Each person in these texts has a surname and SEX M, so an empty surname means a slot that
      // no record filled, and its sex must still be the zero character.
      if (p.surname.empty()) {
        EXPECT_EQ(p.sex, '\0') << row.what << " RIN " << rin;
      } else {
        // Follows the link to the family and back to the person. Family numbers start at 1, hence
        // the minus 1; an ownFamily of 0 would wrap to a huge index, for which at() throws instead
        // of reading outside the vector.
        EXPECT_EQ(husbands.at(p.ownFamily - 1u), rin) << row.what << " RIN " << rin;
      }
    }
    // References go by id, so giving records other numbers must not lose one of them.
    EXPECT_EQ(result.problemCounts[static_cast<std::size_t>(Problem::MissingRecord)], 0u) << row.what;
  }
}

TEST(GedcomImport, ReadsEveryCharacterSet) {
  // The expected surname is in code page 437 whatever the encoding of the file, and charset is the
  // expected sentence naming the encoding and how it was found.
  struct Case {
    const char* name;
    std::string file;
    const char* surname;
    const char* charset;
  };
  // Widens ASCII text to UTF-16 with the low byte first. A ~ stands for u with diaeresis, U+00FC,
  // and gives the bytes FC 00. The zero is added as a character because a string literal would end
  // at it.
  auto utf16le = [](const std::string& ascii, bool mark) {
    std::string bytes = mark ? "\xFF\xFE" : "";
    for (char c : ascii) {
      if (c == '~') {
        bytes += "\xFC";  // u with diaeresis
        bytes += '\0';
        continue;
      }
      bytes += c;
      bytes += '\0';
    }
    return bytes;
  };
  const std::string body = "0 @I1@ INDI\n1 NAME Hans /M~ller/\n0 TRLR\n";
  // UTF-16 without a mark shows by the zero byte after the first character of the file. In
  // "undeclared, both" E8 followed by u is not valid UTF-8 but C3 B6 is, and each text is judged
  // by itself. For GEDCOM 7 the VERS line decides. The UTF-8 mark has a literal of its own, since
  // the 0 after it would be read as a hexadecimal digit. A doubled at sign stands for one.
  const Case cases[] = {
      {"UTF-16 with mark", utf16le("0 HEAD\n1 CHAR UNICODE\n" + body, true), "M\x81ller",
       "UTF-16, as the file's first bytes show"},
      {"UTF-16 without mark", utf16le("0 HEAD\n" + body, false), "M\x81ller", "UTF-16, as the file's first bytes show"},
      {"UTF-8 with mark",
       "\xEF\xBB\xBF"
       "0 HEAD\n0 @I1@ INDI\n1 NAME Hans /M\xC3\xBCller/\n",
       "M\x81ller", "UTF-8, as the file's byte-order mark says"},
      {"declared UTF-8", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Hans /M\xC3\xBCller/\n", "M\x81ller",
       "UTF-8, as the file's CHAR line says"},
      {"undeclared UTF-8", "0 HEAD\n0 @I1@ INDI\n1 NAME Hans /M\xC3\xBCller/\n", "M\x81ller",
       "UTF-8 (the file has no CHAR line, and its texts are valid UTF-8)"},
      {"undeclared ANSEL", "0 HEAD\n0 @I1@ INDI\n1 NAME Hans /M\xE8uller/\n", "M\x81ller",
       "ANSEL (the file has no CHAR line, and its texts are not UTF-8)"},
      {"undeclared, both", "0 HEAD\n0 @I1@ INDI\n1 NAME Hans /M\xE8uller/\n1 BIRT\n2 PLAC K\xC3\xB6ln\n", "M\x81ller",
       "UTF-8 where a text is valid UTF-8 and ANSEL elsewhere (the file has no CHAR line)"},
      {"undeclared, plain ASCII", "0 HEAD\n0 @I1@ INDI\n1 NAME Hans /Mueller/\n", "Mueller",
       "ASCII (the file has no CHAR line, and no other characters)"},
      {"GEDCOM 7", "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @I1@ INDI\n1 NAME Hans /M\xC3\xBCller/\n", "M\x81ller",
       "UTF-8, as every GEDCOM 7 file is"},
      {"ANSI", "0 HEAD\n1 CHAR ANSI\n0 @I1@ INDI\n1 NAME Hans /M\xFCller/\n", "M\x81ller",
       "ANSI, as the file's CHAR line says"},
      {"IBM PC", "0 HEAD\n1 CHAR IBMPC\n0 @I1@ INDI\n1 NAME Hans /M\x81ller/\n", "M\x81ller",
       "IBMPC, as the file's CHAR line says"},
      {"ASCII with an at sign", "0 HEAD\n1 CHAR ASCII\n0 @I1@ INDI\n1 NAME Hans /a@@b/\n", "a@b",
       "ASCII, as the file's CHAR line says"},
  };
  for (const Case& c : cases) {
    Imported db(c.file);
    ASSERT_EQ(db.paf->highestRin(), 1) << c.name;
    EXPECT_EQ(db.text(db.paf->individual(1).surname()), c.surname) << c.name;
    EXPECT_EQ(db.text(db.paf->individual(1).givenName(1)), "Hans") << c.name;
    EXPECT_EQ(db.result.charset, c.charset) << c.name;
  }
  // An unknown character set is reported once and does not stop the import; a refusal would end
  // this test with an exception.
  ImportResult unknown = importText("0 HEAD\n1 CHAR MACINTOSH\n0 @I1@ INDI\n1 NAME /Lee/\n");
  EXPECT_EQ(unknown.problemCounts[static_cast<std::size_t>(Problem::UnknownCharset)], 1u);
}

// Builds the smallest records that count towards the limits. Without names the people add no name
// texts, so the limit on people is met by itself. With distinctNames each person adds one text,
// N1, N2 and so on, because equal surnames would share one.
std::string manyRecords(std::size_t people, std::size_t families, bool distinctNames) {
  std::string bytes = "0 HEAD\n1 CHAR ASCII\n";
  for (std::size_t i = 1; i <= people; ++i) {
    bytes += "0 @I" + std::to_string(i) + "@ INDI\n";
    if (distinctNames) bytes += "1 NAME /N" + std::to_string(i) + "/\n";
  }
  for (std::size_t i = 1; i <= families; ++i) bytes += "0 @F" + std::to_string(i) + "@ FAM\n";
  return bytes;
}

// Each limit is tried at its exact value, which must pass, and one above, which must throw. The
// name texts come one to a person, so that part works only while kMaxImportNameTexts is not above
// kMaxImportPeople.
TEST(GedcomImport, RefusesMoreThanPafCanNumber) {
  EXPECT_EQ(importText(manyRecords(kMaxImportPeople, 0, false)).database.personCount(), kMaxImportPeople);
  EXPECT_THROW(importText(manyRecords(kMaxImportPeople + 1, 0, false)), ImportRefused);
  EXPECT_EQ(importText(manyRecords(1, kMaxImportFamilies, false)).database.familyCount(), kMaxImportFamilies);
  EXPECT_THROW(importText(manyRecords(1, kMaxImportFamilies + 1, false)), ImportRefused);
  EXPECT_EQ(importText(manyRecords(kMaxImportNameTexts, 0, true)).database.nameTextCount(), kMaxImportNameTexts);
  EXPECT_THROW(importText(manyRecords(kMaxImportNameTexts + 1, 0, true)), ImportRefused);
}

// Looks for leftovers by the start of their names, in the directory itself and not in those below
// it.
bool hasTemporaryFiles(const TempDir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().starts_with(".trevol-import")) return true;
  }
  return false;
}

// The old file has its name in capitals while the import writes small letters, so an existing
// database must be found whatever the case of its name. After a refusal the old bytes must still
// be there.
TEST(GedcomImportFiles, RefusesToReplaceAnExistingDatabaseUnlessForced) {
  TempDir dir;
  dir.write("INDIV2.DAT", "old");
  writer::PafDatabase db;
  db.addPerson(writer::Person{});
  EXPECT_THROW(writeImportedDatabase(db, dir.path(), Overwrite::Refuse), ImportRefused);
  EXPECT_EQ(dir.read("INDIV2.DAT"), "old");
  EXPECT_FALSE(dir.exists("indiv2.dat"));
  EXPECT_FALSE(hasTemporaryFiles(dir));

  writeImportedDatabase(db, dir.path(), Overwrite::Replace);
  EXPECT_FALSE(dir.exists("INDIV2.DAT")) << "the old file in other case is gone";
  // Two record lengths for the one person added: the file has one record more than the database
  // has people.
  EXPECT_EQ(dir.read("indiv2.dat").size(), 2 * kIndividualRecordLength);
  EXPECT_TRUE(dir.exists("marr2.dat"));
  EXPECT_TRUE(dir.exists("name2.dat"));
  EXPECT_FALSE(hasTemporaryFiles(dir));
}

// Neither a nor b exists yet, so both levels have to be made. An empty database is no reason to
// refuse, and its files are written all the same.
TEST(GedcomImportFiles, CreatesTheDirectory) {
  TempDir dir;
  writeImportedDatabase(writer::PafDatabase{}, dir.file("a/b"), Overwrite::Refuse);
  EXPECT_TRUE(dir.exists("a/b/indiv2.dat"));
}

TEST(GedcomImportFiles, AFailedWriteLeavesNothingBehind) {
  testing::MemoryDisk disk;
  disk.makeDirectory("/paf");
  // The name file's temporary file fails after the other two have been
  // written.
  disk.addFault({testing::DiskOperation::Write, "-name2.dat", ENOSPC});
  EXPECT_THROW(replaceDatabase(disk, "/paf", writer::PafDatabase{}.contents(), Overwrite::Refuse), WriteFailed);
  // Adds 1 for each temporary file flushed to disk. Two flushes show that the first two files were
  // complete, so the empty directory checked next comes from removing them and not from failing
  // before anything was written.
  int flushed = 0;
  for (const std::string& change : disk.changes()) flushed += change.starts_with("fsync /paf/.trevol-import-");
  EXPECT_EQ(flushed, 2) << "the third file was the one that failed";
  EXPECT_TRUE(disk.entries("/paf").empty());
}

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// Calls the command within the test process and collects both streams as text. The arguments do
// not include the program name.
CommandRun run(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  int status = runImportCommand(arguments, out, err);
  return {status, out.str(), err.str()};
}

// The runs build on one another: the first creates the directory paf, the second finds that
// database and must refuse with status 1 and name --force, and the third replaces it.
TEST(ImportCommand, ImportsReportsAndRefuses) {
  TempDir dir;
  dir.write("sample.ged", sampleFile());
  CommandRun first = run({dir.file("sample.ged"), dir.file("paf")});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("line 40, @I4@: 'Wolfeschlegelsteinhausen' cut to 'Wolfeschlegelstei'"), std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("Wrote 7 individuals, 3 families and "), std::string::npos) << first.out;
  // The line breaks and the padding belong to the text searched for, so the count has to stand
  // aligned on a line of its own. The 2 is the TextCut count of the sample.
  EXPECT_NE(first.out.find("\n      2 name or place texts cut to 17 characters\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("\n      2 references name a record the file does not have\n"), std::string::npos);
  EXPECT_TRUE(dir.exists("paf/indiv2.dat"));

  CommandRun again = run({dir.file("sample.ged"), dir.file("paf")});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("--force"), std::string::npos) << again.err;
  CommandRun forced = run({"--force", dir.file("sample.ged"), dir.file("paf")});
  EXPECT_EQ(forced.status, 0) << forced.err;

  // An input that cannot be read must not leave an output directory behind.
  CommandRun missing = run({dir.file("absent.ged"), dir.file("paf2")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
  EXPECT_FALSE(dir.exists("paf2"));
}

TEST(ImportCommand, ExplainsItselfAndRejectsBadArguments) {
  CommandRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: trevol-import [--force] [--accept-cut-short] [--strict] FILE.ged DIR\n"))
      << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
  CommandRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  // TREVOL_VERSION is joined to the literals on both sides, so it has to be a string literal
  // itself.
  EXPECT_EQ(version.out, "trevol-import " TREVOL_VERSION "\n");
  EXPECT_EQ(version.err, "");
  // No arguments, no directory, one argument too many and an unknown option. Wrong use gives
  // status 2, which sets it apart from the 1 of an import that failed.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{}, {"one"}, {"a", "b", "c"}, {"--fast", "a", "b"}}) {
    CommandRun bad = run(arguments);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("Usage:"), std::string::npos);
  }
  // The checks above call runImportCommand directly; this one starts the program through the shell
  // and so also covers its main function.
  EXPECT_EQ(std::system(TREVOL_IMPORT_COMMAND " --help > /dev/null"), 0) << "the installed command runs";
}

}  // namespace
}  // namespace trevol::gedcom
