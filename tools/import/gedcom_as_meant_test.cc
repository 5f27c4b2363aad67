// Real exports of today's programs, each in the shape of what they write:
// names, places, dates and parents come in as the exporting program meant
// them, and the import says what it did in words a genealogist reads.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "paf/names.h"
#include "paf/paf_files.h"
#include "platform/disk.h"
#include "platform/file_system.h"
#include "testing/memory_disk.h"
#include "testing/temp_dir.h"
#include "tools/import/charset.h"
#include "tools/import/gedcom_import.h"
#include "tools/import/import_command.h"
#include "tools/import/import_test_support.h"
#include "writer/paf_writer.h"

namespace trevol::gedcom {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using writer::DateQualifier;
using writer::encodePafDate;
using Texts = std::vector<std::string>;

// Parses from memory and writes nothing. It leaves importGedcom's second argument, the trailer
// handling, at its default, so texts without a closing 0 TRLR follow whatever that default does.
ImportResult importText(const std::string& bytes) {
  std::istringstream in(bytes);
  return importGedcom(in);
}

// One person, the lines given under the INDI line, in UTF-8.
std::string onePerson(const std::string& lines) { return "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n" + lines + "0 TRLR\n"; }

// The import written as PAF files and read back as the charts read them.
struct Charted {
  // The three steps depend on their order: the text is imported, the database written to the
  // temporary directory, and only then are the files opened. That is why paf is an optional filled
  // in the body and not in the initialiser list.
  explicit Charted(const std::string& bytes) : result(importText(bytes)) {
    result.database.write(dir.path());
    paf.emplace(files, PafFiles::Names{dir.file("indiv2.dat"), dir.file("marr2.dat"), dir.file("name2.dat")});
  }
  // Surnames, given names and place levels are all links that this one function resolves.
  std::string text(Link link) const { return readNameText(*paf, link); }
  // Gives four entries in each case, the surname first and then the three given names. A slot that
  // holds nothing reads as an empty string, so an expected list has to spell out its empty slots
  // too.
  Texts names(Rin rin) const {
    IndividualRecord person = paf->individual(rin);
    return {text(person.surname()), text(person.givenName(1)), text(person.givenName(2)), text(person.givenName(3))};
  }
  // Returns the levels in stored order, unused ones as empty strings. The expected lists therefore
  // have four entries even for a place with a single level.
  Texts birthPlace(Rin rin) const {
    Texts levels;
    for (Link link : paf->individual(rin).birthPlace()) levels.push_back(text(link));
    return levels;
  }
  // The counts are indexed by the enum's value. They also cover kinds that leave no notice, so a
  // count can be above zero while details() returns an empty text.
  std::size_t count(Problem problem) const { return result.problemCounts[static_cast<std::size_t>(problem)]; }
  // Joins the notices of one kind in their order, each ended by a newline. A test that compares
  // the whole text needs that newline at its end, and by doing so also proves that there was no
  // second notice of the kind.
  std::string details(Problem problem) const {
    std::string all;
    for (const Notice& n : result.notices) {
      if (n.problem == problem) all += n.detail + "\n";
    }
    return all;
  }

  // Members are destroyed in reverse order, so paf goes first, before the file system object and
  // the temporary directory it was opened with. Keep paf last when adding members.
  ImportResult result;
  TempDir dir;
  FileSystem files;
  std::optional<PafFiles> paf;
};

TEST(NamesAsMeant, TheNameLineItsPiecesAndWhatTheChartsShow) {
  struct Case {
    const char* name;
    std::string lines;
    Texts shown;  // surname and the three given names, as the charts read them
    Problem problem;
    // An empty text turns the row round: the problem must then not occur at all.
    const char* said;  // a part of its notice
  };
  // The rows come in contrasting groups. With SURN only, 'Roger de/van /MONTGOMERY/ II' takes
  // MONTGOMERY as surname and fills two given names with 'Roger' and 'de/van'; without pieces,
  // 'Anna /Lee/ /Smith/' ends its surname at the second slash and gives 'Lee'. 'Dr.' is dropped
  // only when NPFX marks it, otherwise it stays as the first given name. '01' and '12' vanish as
  // bare numbers, while '0' and '5sons_1dau' are kept.
  const Case cases[] = {
      {"more than two slashes, with SURN",
       "1 NAME Roger (II; de/van) /MONTGOMERY/\n2 GIVN Roger\n2 SURN MONTGOMERY\n",
       {"MONTGOMERY", "Roger", "", ""},
       Problem::NameFromPieces,
       "'Roger (II; de/van) /MONTGOMERY/' has more than two slashes; split as its SURN and GIVN lines give it: "
       "surname 'MONTGOMERY', given names 'Roger'"},
      {"more than two slashes, only SURN",
       "1 NAME Roger de/van /MONTGOMERY/ II\n2 SURN MONTGOMERY\n",
       {"MONTGOMERY", "Roger", "de/van", ""},
       Problem::NameFromPieces,
       "surname 'MONTGOMERY'"},
      {"more than two slashes, no pieces",
       "1 NAME Anna /Lee/ /Smith/\n",
       {"Lee", "Anna", "", ""},
       Problem::NameFromPieces,
       "split at its first two slashes"},
      {"a prefix marked NPFX",
       "1 NAME Lt. Cmndr. Joseph \"John\" /de Allen/ jr.\n2 NPFX Lt. Cmndr.\n2 GIVN Joseph\n",
       {"de Allen", "Joseph", "\"John\"", ""},
       Problem::PrefixDropped,
       "the prefix 'Lt. Cmndr.' (NPFX) left out of the given names"},
      {"a prefix in the name only", "1 NAME Dr. Anna /Lee/\n", {"Lee", "Dr.", "Anna", ""}, Problem::PrefixDropped, ""},
      {"a house number as given name",
       "1 NAME 01 /Smith/\n",
       {"Smith", "", "", ""},
       Problem::NumberNotShown,
       "the name '01' is a number alone, which the charts show as nothing"},
      {"a number as surname", "1 NAME John /12/\n", {"", "John", "", ""}, Problem::NumberNotShown, "'12'"},
      {"a number in words is shown",
       "1 NAME 5sons_1dau /Smith/\n",
       {"Smith", "5sons_1dau", "", ""},
       Problem::NumberNotShown,
       ""},
      {"zero is shown", "1 NAME 0 /Smith/\n", {"Smith", "0", "", ""}, Problem::NumberNotShown, ""},
      {"a slash carried by SURN",
       "1 NAME Ann /Smith Smyth/\n2 GIVN Ann\n2 SURN Smith/Smyth\n",
       {"Smith/Smyth", "Ann", "", ""},
       Problem::NameFromPieces,
       ""},
      {"a slash carried by GIVN",
       "1 NAME Eithne Audna /Orkney/\n2 GIVN Eithne Audna /\n2 SURN Orkney\n",
       {"Orkney", "Eithne", "Audna", "/"},
       Problem::NameFromPieces,
       ""},
      {"a SURN with a slash that is not the NAME's surname",
       "1 NAME Ann /Smith/\n2 SURN Smith/Smyth\n",
       {"Smith", "Ann", "", ""},
       Problem::NameFromPieces,
       ""},
      {"Cyrillic",
       "1 NAME Иван /Петров/\n",
       {"Petrov", "Ivan", "", ""},
       Problem::Transliterated,
       "'Иван /Петров/' stored in Latin letters as 'Ivan /Petrov/'"},
      {"Greek",
       "1 NAME Γιώργος /ΠΑΠΑΔΟΠΟΥΛΟΣ/\n",
       {"PAPADOPOULOS", "Giorgos", "", ""},
       Problem::Transliterated,
       "as 'Giorgos /PAPADOPOULOS/'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a database of its own with a single individual, who is therefore RIN 1.
    Charted db(onePerson(c.lines));
    EXPECT_EQ(db.names(1), c.shown);
    std::string said = c.said;
    // One notice is expected when the row gives a text and none when it does not. This line
    // carries the check for rows with an empty text, because the search below finds an empty
    // string in anything.
    EXPECT_EQ(db.count(c.problem), said.empty() ? 0u : 1u) << db.details(c.problem);
    EXPECT_NE(db.details(c.problem).find(said), std::string::npos) << db.details(c.problem);
  }
}

TEST(PlacesAsMeant, ALevelTheChartsWouldShowAsNothingIsLeftOut) {
  struct Case {
    const char* place;
    Texts shown;
    // How many levels are dropped as bare numbers, each of which is counted once.
    std::size_t leftOut;
  };
  // Numbers go before the four slots are filled. 'Lyon, 69001, Rhone, 69, France' loses two of its
  // five levels and leaves three and an empty slot; '75101, Paris, Ile-de-France, France, Europe'
  // loses one, and the other four fit without being joined. An empty level is not a number: ',
  // York' keeps its empty first slot, so York stays in the second.
  const Case cases[] = {
      {"Paris, 75101, Ile-de-France, France", {"Paris", "Ile-de-France", "France", ""}, 1},
      {"75101, Paris, Ile-de-France, France, Europe", {"Paris", "Ile-de-France", "France", "Europe"}, 1},
      {"Lyon, 69001, Rhone, 69, France", {"Lyon", "Rhone", "France", ""}, 2},
      {"17 Bruton St., London, England", {"17 Bruton St.", "London", "England", ""}, 0},
      {"0, Paris", {"0", "Paris", "", ""}, 0},
      {", York", {"", "York", "", ""}, 0},
      {"75101", {"", "", "", ""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    // The birth has a date because a place without one is reported as a problem of its own.
    Charted db(onePerson(std::string("1 BIRT\n2 DATE 1900\n2 PLAC ") + c.place + "\n"));
    EXPECT_EQ(db.birthPlace(1), c.shown);
    EXPECT_EQ(db.count(Problem::PlaceNumberLeftOut), c.leftOut) << db.details(Problem::PlaceNumberLeftOut);
  }
  Charted postal(onePerson("1 BIRT\n2 DATE 1900\n2 PLAC Paris, 75101\n"));
  EXPECT_EQ(postal.details(Problem::PlaceNumberLeftOut),
            "the place level '75101' is a number alone, which the charts show as nothing; left out\n");
}

// A level cut at the stored length never ends in a separator, which an
// export would write as one more, empty level.
TEST(PlacesAsMeant, ALevelCutAtItsLengthEndsInNoSeparator) {
  struct Case {
    const char* place;
    Texts shown;
    const char* said;
  };
  // The expected texts show a limit of 17 characters and a fifth level joined to the fourth.
  // 'Carmarthenshire, UK' cut at 17 is 'Carmarthenshire, ', which loses comma and blank and ends
  // with 15. 'Aberystwythshire, X' is cut just after the comma and ends with 16. In
  // 'Carmarthenshir, Wales' the cut falls after the W, so the separator is inside the text and
  // stays.
  const Case cases[] = {
      {"Llandeilo, Dyfed, Wales, Carmarthenshire, UK",
       {"Llandeilo", "Dyfed", "Wales", "Carmarthenshire"},
       "'Carmarthenshire, UK' cut to 'Carmarthenshire'\n"},
      {"A, B, C, Carmarthenshir, Wales",
       {"A", "B", "C", "Carmarthenshir, W"},
       "'Carmarthenshir, Wales' cut to 'Carmarthenshir, W'\n"},
      {"A, B, C, Aberystwythshire, X",
       {"A", "B", "C", "Aberystwythshire"},
       "'Aberystwythshire, X' cut to 'Aberystwythshire'\n"},
      {"Llanfairpwllgwyngyll",
       {"Llanfairpwllgwyng", "", "", ""},
       "'Llanfairpwllgwyngyll' cut to 'Llanfairpwllgwyng'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    Charted db(onePerson(std::string("1 BIRT\n2 DATE 1900\n2 PLAC ") + c.place + "\n"));
    EXPECT_EQ(db.birthPlace(1), c.shown);
    // Compared whole, so a row fails on a second cut as well as on different wording.
    EXPECT_EQ(db.details(Problem::TextCut), c.said);
  }
}

TEST(DatesAsMeant, WrittenFormsJulianAndBeforeChrist) {
  struct Case {
    const char* date;
    // A default PafDate means that no date is stored, as for the two dates before Christ.
    PafDate stored;
    Problem problem;
    const char* said;
  };
  const Case cases[] = {
      {"Tuesday, 9th November 1841", encodePafDate(1841, 11, 9), Problem::DateReadFromWords,
       "'Tuesday, 9th November 1841' read as '9 NOV 1841'"},
      {"November 9, 1841", encodePafDate(1841, 11, 9), Problem::DateReadFromWords, "read as '9 NOV 1841'"},
      {"2000-05-20", encodePafDate(2000, 5, 20), Problem::DateReadFromWords, "read as '20 MAY 2000'"},
      {"@#DJULIAN@ 10 MAR 1700/01", encodePafDate(1700, 3, 10, DateQualifier::Exact, 1), Problem::JulianDate, ""},
      {"ABT 560 BC", PafDate{}, Problem::BeforeChrist, "'ABT 560 BC' is before Christ, which PAF dates cannot hold"},
      {"44 B.C.", PafDate{}, Problem::BeforeChrist, "is before Christ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    // The date is checked in the imported database itself; nothing is written to disk here.
    ImportResult result = importText(onePerson(std::string("1 BIRT\n2 DATE ") + c.date + "\n"));
    EXPECT_EQ(result.database.person(1).birth, c.stored);
    EXPECT_EQ(result.problemCounts[static_cast<std::size_t>(c.problem)], 1u);
    // A date that was understood, or refused for a known reason, must not be counted as
    // unrecognised as well.
    EXPECT_EQ(result.problemCounts[static_cast<std::size_t>(Problem::DateNotRecognised)], 0u);
    std::string notices;
    for (const Notice& n : result.notices) notices += n.detail + "\n";
    // A kind that is only counted must leave the list of notices empty, whatever their kind, and
    // the row's text is not looked at. For the other kinds the text must appear in some notice.
    if (isCountedOnly(c.problem)) {
      EXPECT_EQ(notices, "") << "counted in the summary only";
    } else {
      EXPECT_NE(notices.find(c.said), std::string::npos) << notices;
    }
  }
}

// Family Tree Maker, Legacy and RootsMagic give the relation on the
// family's child line; other programs give PEDI on the person's FAMC.
TEST(ParentsAsMeant, OnlyABirthRelationMakesBirthParents) {
  struct Case {
    const char* name;
    std::string famc;  // the child's lines
    std::string chil;  // the lines under the family's CHIL line
    bool linked;
    const char* said;
  };
  // One parent who is not a birth parent is enough to prevent the link: with _FREL Natural and
  // _MREL Foster nothing is linked, and the notice names only the foster relation. The child line
  // also wins over the person's own record, since _FREL Step cancels a PEDI birth on FAMC. A FAMC
  // to @VOID@ is passed over, so the @F1@ after it is still used. Case does not matter, as 'BIRTH'
  // shows.
  const Case cases[] = {
      {"step-father and guardian", "1 FAMC @F1@\n", "2 _FREL Step\n2 _MREL Guardian\n", false,
       "no birth family, only '@F1@' (_FREL Step, _MREL Guardian); no parents linked"},
      {"adopted, no FAMC", "", "2 _FREL Adopted\n2 _MREL Adopted\n", false, "(_FREL Adopted, _MREL Adopted)"},
      {"foster mother only", "1 FAMC @F1@\n", "2 _FREL Natural\n2 _MREL Foster\n", false, "(_MREL Foster)"},
      {"natural", "1 FAMC @F1@\n", "2 _FREL Natural\n2 _MREL Natural\n", true, ""},
      {"birth, in capitals", "1 FAMC @F1@\n", "2 _FREL BIRTH\n", true, ""},
      {"nothing said", "1 FAMC @F1@\n", "", true, ""},
      {"PEDI on the child line", "", "2 PEDI adopted\n", false, "(PEDI adopted)"},
      {"GEDCOM 7's link to nobody first", "1 FAMC @VOID@\n1 FAMC @F1@\n", "", true, ""},
      {"a link to nobody, then an adoption", "1 FAMC @VOID@\n1 FAMC @F1@\n2 PEDI adopted\n", "", false,
       "(PEDI adopted)"},
      {"PEDI birth on FAMC, step on CHIL", "1 FAMC @F1@\n2 PEDI birth\n", "2 _FREL Step\n", false, "(_FREL Step)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The child comes first and is person 1, and @F1@ is the only family and so has link 1. The
    // row's chil lines must directly follow the CHIL line, because their level 2 attaches them to
    // it.
    std::string file = "0 HEAD\n0 @I1@ INDI\n1 NAME Carl /Lee/\n" + c.famc +
                       "0 @I2@ INDI\n1 NAME Tom /Lee/\n1 FAMS @F1@\n"
                       "0 @I3@ INDI\n1 NAME Ann /Lee/\n1 FAMS @F1@\n"
                       "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I3@\n1 CHIL @I1@\n" +
                       c.chil + "0 TRLR\n";
    ImportResult result = importText(file);
    EXPECT_EQ(result.database.person(1).parentsFamily, c.linked ? 1 : 0);
    std::size_t reported = result.problemCounts[static_cast<std::size_t>(Problem::NoBirthFamily)];
    EXPECT_EQ(reported, c.linked ? 0u : 1u);
    // @VOID@ must not be reported as a reference to a record the file does not have.
    EXPECT_EQ(result.problemCounts[static_cast<std::size_t>(Problem::MissingRecord)], 0u);
    if (!c.linked) {
      // An assertion that ends the test, because back() on an empty vector is undefined. The next
      // line relies on the parents' notice being the last one of the import.
      ASSERT_FALSE(result.notices.empty());
      EXPECT_NE(result.notices.back().detail.find(c.said), std::string::npos) << result.notices.back().detail;
    }
  }
}

// Some literals in the file below are split after a \x escape. Such an escape takes in all hex
// digits that follow, so the 'a' after \xED and the 'd' after \xF6 would otherwise become part of
// it.
TEST(ImportWords, WhatIsEchoedIsUtf8AndNothingActsOnTheTerminal) {
  TempDir dir;
  // Windows 1252 texts, and ids with ESC and BEL that would set the
  // terminal's title.
  dir.write("a.ged",
            "0 HEAD\n1 CHAR ANSI\n"
            "0 @I1@ INDI\n1 NAME Jos\xE9 /Garc\xED"
            "a Hern\xE1ndez de la Vega/\n"
            "0 @I\x1B]0;TITLE\x07@ INDI\n1 NAME Hl\xF6"
            "dvir /Thorfinnsson/\n1 FAMS @F\x1B[2J@\n"
            "0 TRLR\n");
  CommandRun imported = run({dir.file("a.ged"), dir.file("paf")});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_TRUE(isUtf8BeyondAscii(imported.out)) << imported.out;
  // Neither control byte may reach the output raw. The checks further down expect them as visible
  // text, '\x1b' and '\x07', both in the person's id and in the id referred to.
  EXPECT_EQ(imported.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(imported.out.find('\x07'), std::string::npos);
  // The surname is cut to 17 characters counted in letters, not in UTF-8 bytes, and the blank at
  // its end stays, unlike the separator at the end of a place level.
  EXPECT_NE(imported.out.find("line 4, @I1@: 'García Hernández de la Vega' cut to 'García Hernández '"),
            std::string::npos)
      << imported.out;
  EXPECT_NE(imported.out.find("line 7, @I\\x1b]0;TITLE\\x07@: refers to '@F\\x1b[2J@', which the file does not have"),
            std::string::npos)
      << imported.out;
}

TEST(ImportWords, CountsReadAsSentencesAndNoticesComeInTheOrderOfTheLines) {
  TempDir dir;
  // The loop and the missing family are found only once all is read; their
  // notices still stand at their lines (the missing family's at the line
  // that names it).
  dir.write("a.ged",
            "0 HEAD\n0 @I1@ INDI\n1 NAME Anna /Lee/\n1 FAMC @F1@\n1 FAMS @F1@\n"  // lines 2-5
            "1 BIRT\n2 PLAC York\n"                                               // line 7
            "0 @I2@ INDI\n1 NAME Tom /Lee/\n1 FAMC @F9@\n"                        // line 10
            "1 DEAT\n2 DATE (in the war)\n"                                       // line 12
            "0 @F1@ FAM\n1 WIFE @I1@\n1 CHIL @I1@\n0 TRLR\n");
  CommandRun imported = run({dir.file("a.ged"), dir.file("paf")});
  EXPECT_EQ(imported.status, 0) << imported.err;
  std::string dirPath = dir.file("paf");
  EXPECT_EQ(
      imported.out,
      "line 2, @I1@: a loop in the pedigree, each a child of the next: @I1@ > @I1@\n"
      "line 10, @I2@: refers to '@F9@', which the file does not have\n"
      "line 12, @I2@: '(in the war)' is no date PAF can hold\n"
      "Wrote 2 individuals, 1 family and 4 different names and places to " +
          dirPath +
          " (characters read as ASCII (the file has no CHAR line, and no other characters)).\n"
          "Not carried over as the file has it:\n"
          "      1 place belongs to an event without a date (the charts show a place only beside its date): @I1@\n"
          "      1 date is in no form PAF can hold (stored as no date)\n"
          "      1 reference names a record the file does not have\n"
          "      1 loop in the pedigree (people who are their own ancestors, linked as the file has them): @I1@\n");
}

// Each kind reads as a sentence in the singular and in the plural.
TEST(ImportWords, EveryKindHasItsSingularAndPlural) {
  // Runs over the enum's values up to kProblemCount, so a kind counted there is tested without
  // being listed here.
  for (std::size_t i = 0; i < kProblemCount; ++i) {
    auto problem = static_cast<Problem>(i);
    std::string one = problemSummary(problem, 1);
    std::string two = problemSummary(problem, 2);
    EXPECT_TRUE(one.starts_with("1 ")) << one;
    EXPECT_TRUE(two.starts_with("2 ")) << two;
    // Skips the number and its blank, so that the wording itself has to differ and not just the 1
    // and the 2.
    EXPECT_NE(one.substr(2), two.substr(2)) << one;
    EXPECT_GT(one.size(), 12u) << "kind " << i << " has its words";
  }
}

// A database is replaced only by a file that holds one, and the warning
// that a file may be cut short comes before anything is written.
TEST(ImportReplacement, NoIndividualsNoReplacementAndTheWarningFirst) {
  TempDir dir;
  dir.write("family.ged", onePerson("1 NAME Anna /Lee/\n"));
  dir.write("nobody.ged", "0 HEAD\n0 @F1@ FAM\n0 TRLR\n");
  dir.write("cut.ged", "0 HEAD\n0 @I1@ INDI\n1 NAME Tom /Kemper/\n");
  ASSERT_EQ(run({dir.file("family.ged"), dir.file("old")}).status, 0);
  // The state that each refused or failed import below must leave behind.
  Contents old = contentsOf(dir.file("old"));

  // Both options are given so that neither the existing database nor a missing trailer can be the
  // reason for the refusal. The file does end in 0 TRLR; it only lacks individuals.
  CommandRun nobody = run({"--force", "--accept-cut-short", dir.file("nobody.ged"), dir.file("old")});
  EXPECT_EQ(nobody.status, 1);
  EXPECT_EQ(nobody.err, "trevol-import: " + dir.file("nobody.ged") +
                            ": the file holds no individuals (no INDI record): there is nobody to chart; nothing was "
                            "written\n");
  EXPECT_EQ(contentsOf(dir.file("old")), old);
  // The same file is refused where there is nothing to replace, and no database is begun there.
  EXPECT_EQ(run({dir.file("nobody.ged"), dir.file("new")}).status, 1);
  EXPECT_FALSE(fs::exists(dir.file("new/indiv2.dat")));

  CommandRun strict = run({"--force", "--accept-cut-short", "--strict", dir.file("cut.ged"), dir.file("old")});
  EXPECT_EQ(strict.status, 1) << "--strict refuses it whatever else is given";
  EXPECT_EQ(contentsOf(dir.file("old")), old);

  // Into a directory without a database it is imported, with the warning.
  CommandRun fresh = run({dir.file("cut.ged"), dir.file("fresh")});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_TRUE(fresh.out.starts_with("Warning: the file ends at line 3 without 0 TRLR; it may have been cut short.\n"))
      << fresh.out;
  EXPECT_NE(fresh.out.find("\nWrote 1 individual, 0 families and 2 different names and places to "), std::string::npos)
      << fresh.out;

  // The warning stands even when the writing then fails.
  testing::MemoryDisk full;
  // The old database is copied to the same paths on the memory disk. The input file is not copied,
  // so the command has to read it from the real file system while its writes go to the memory
  // disk.
  ASSERT_EQ(makeDirectories(full, dir.file("old")), 0);
  for (const auto& [name, bytes] : old) full.writeFile(dir.file("old") + "/" + name, bytes);
  // Makes a change to the disk fail with ENOSPC, the error of a full disk.
  full.addFault({testing::DiskOperation::Change, "", ENOSPC, 0, 1});
  CommandRun failed = run({"--force", "--accept-cut-short", dir.file("cut.ged"), dir.file("old")}, full);
  EXPECT_EQ(failed.status, 1);
  // Compared whole: the warning has already been printed, and no 'Wrote' line may follow a write
  // that failed.
  EXPECT_EQ(failed.out, "Warning: the file ends at line 3 without 0 TRLR; it may have been cut short.\n");
  for (const auto& [name, bytes] : old) EXPECT_EQ(full.readFile(dir.file("old") + "/" + name), bytes) << name;
}

// Under a file size limit (ulimit -f) the write fails with EFBIG: the
// command reports it and leaves the old database whole and no temporary
// file behind, instead of being killed by SIGXFSZ.
TEST(ImportReplacement, AFileSizeLimitIsAFailedWrite) {
  TempDir dir;
  dir.write("family.ged", onePerson("1 NAME Anna /Lee/\n"));
  ASSERT_EQ(run({dir.file("family.ged"), dir.file("old")}).status, 0);
  Contents old = contentsOf(dir.file("old"));
  std::string many = "0 HEAD\n";
  // Two hundred different given names make the database large enough to run into the 4096 byte
  // limit set below.
  for (int i = 1; i <= 200; ++i)
    many += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Person" + std::to_string(i) + " /Lee/\n";
  dir.write("many.ged", many + "0 TRLR\n");

  std::string errFile = dir.file("err.txt");
  // Empties the stdio buffers before the fork, so that the child gets no copy of pending test
  // output that it could print again.
  std::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The limit is set in the child alone and survives exec, so it binds the command but not the
  // test process. The real program is run here because a signal would end the whole process.
  if (child == 0) {
    // Soft and hard limit, both in bytes. With the hard one lowered too, an ordinary process
    // cannot raise its limit again.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The command inherits this stderr through exec, which lets the parent read its message from
    // the file. Exit codes 98 and 99 mark a failed redirection and a failed exec, apart from the 1
    // that is expected of the command. _exit ends the child without running the test program's own
    // cleanup.
    if (std::freopen(errFile.c_str(), "w", stderr) == nullptr) ::_exit(98);
    ::execl(TREVOL_IMPORT_COMMAND, TREVOL_IMPORT_COMMAND, "--force", dir.file("many.ged").c_str(),
            dir.file("old").c_str(), static_cast<char*>(nullptr));
    ::_exit(99);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An unhandled SIGXFSZ would show here as an end by signal, and the message then gives its
  // number.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(errFile);
  std::string said((std::istreambuf_iterator<char>(in)), {});
  // This is the C library's English text for EFBIG; it proves that the limit, and not some other
  // error, made the command fail.
  EXPECT_NE(said.find("File too large"), std::string::npos) << said;
  EXPECT_EQ(contentsOf(dir.file("old")), old) << "the old database is whole, and nothing else is there";
}

}  // namespace
}  // namespace trevol::gedcom
