// What is not GEDCOM is refused; long lines keep little; parents, loops and
// characters are reported under their own names, with line and record.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tools/import/gedcom_import.h"
#include "tools/import/gedcom_reader.h"

namespace trevol::gedcom {
namespace {

// An ImportRefused passes through to the caller. Tests that do not care about the end of the file
// may leave out TRLR, since the default only warns.
ImportResult importText(const std::string& bytes, Trailer trailer = Trailer::Warn) {
  std::istringstream in(bytes);
  return importGedcom(in, trailer);
}

// The fixed seed gives the same bytes in each run, so a failure can be repeated.
std::string randomBytes(std::size_t size) {
  std::mt19937 random(13);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The pointer leads into the result's own list, so the result must outlive it; callers keep the
// result in a named variable. Null means that no notice of the kind was kept.
const Notice* firstNotice(const ImportResult& result, Problem problem) {
  for (const Notice& n : result.notices) {
    if (n.problem == problem) return &n;
  }
  return nullptr;
}

// Reads the total for the kind, which can be higher than the number of notices kept.
std::size_t count(const ImportResult& result, Problem problem) {
  return result.problemCounts[static_cast<std::size_t>(problem)];
}

TEST(GedcomRefusals, WhatDoesNotBeginWith0HeadIsNoGedcomFile) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  };
  // A file of line ends alone yields no line and so counts as empty. Otherwise the first line that
  // is not blank decides: a later 0 HEAD does not help, whether a record, a stray line or plain
  // text comes before it.
  const Case cases[] = {
      {"an empty file", "", "the file is empty: it is no GEDCOM file"},
      {"only line ends", "\r\n\n\r", "the file is empty: it is no GEDCOM file"},
      {"1 MB of random bytes", randomBytes(1 << 20), "the file does not begin with 0 HEAD: it is no GEDCOM file"},
      {"text", "Dear Anna,\nhere are the names\n", "the file does not begin with 0 HEAD: it is no GEDCOM file"},
      {"a record before the header", "0 @I1@ INDI\n0 HEAD\n0 TRLR\n",
       "the file does not begin with 0 HEAD: it is no GEDCOM file"},
      {"a line before the header", "1 NAME x\n0 HEAD\n0 TRLR\n",
       "the file does not begin with 0 HEAD: it is no GEDCOM file"},
      {"a text line before the header", "Exported\n0 HEAD\n0 TRLR\n",
       "the file does not begin with 0 HEAD: it is no GEDCOM file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      importText(c.bytes);
      // Reached only when nothing was thrown; without it a file wrongly accepted would pass the
      // test unnoticed.
      ADD_FAILURE() << "imported";
    } catch (const ImportRefused& refused) {
      EXPECT_EQ(std::string(refused.what()), c.why);
    }
  }
  EXPECT_EQ(importText("\n\n  0 HEAD\n0 @I1@ INDI\n0 TRLR\n").endsWithoutTrailerAt, 0u)
      << "blank lines and blanks before it";
}

TEST(GedcomRefusals, AFileWithoutTrailerIsImportedWithAWarningOrRefusedWhenStrict) {
  // Six lines, counting the blank fourth one, and the last has no line end. The 6 expected below
  // is therefore a line number in the file, not a count of the lines read as GEDCOM.
  const std::string cut = "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Lee/\n\n0 @I2@ INDI\n1 NAME Bob /Lee/";
  ImportResult warned = importText(cut);
  EXPECT_EQ(warned.database.personCount(), 2u);
  EXPECT_EQ(warned.endsWithoutTrailerAt, 6u);
  try {
    importText(cut, Trailer::Require);
    ADD_FAILURE() << "a file cut short was imported under --strict";
  } catch (const ImportRefused& refused) {
    EXPECT_EQ(std::string(refused.what()),
              "the file ends at line 6 without 0 TRLR and may have been cut short (without --strict it is "
              "imported with a warning)");
  }
  EXPECT_EQ(importText(cut + "\n0 TRLR\n", Trailer::Require).endsWithoutTrailerAt, 0u);
  EXPECT_EQ(importText(cut + "\n0 TRLR\n0 @I3@ INDI\n").endsWithoutTrailerAt, 8u) << "TRLR must end the file";
}

TEST(GedcomLongLines, AHugeLineKeepsOnlyItsBeginningAndIsQuotedShort) {
  // Four megabytes, far beyond the 4096 bytes a line keeps, so the closing "/Lee/" is never seen
  // by the parser.
  const std::string given(4 << 20, 'A');
  ImportResult result = importText("0 HEAD\n0 @I1@ INDI\n1 NAME " + given + " /Lee/\n0 TRLR\n");
  // The name is shortened twice, first by the reader to what a line keeps and then to 17 letters
  // for the database. Each step gives its own notice, LineCut and TextCut.
  EXPECT_EQ(result.database.person(1).given[0], std::string(17, 'A'));
  EXPECT_EQ(result.database.person(1).surname, "") << "the surname lay beyond what the line keeps";
  ASSERT_EQ(count(result, Problem::LineCut), 1u);
  const Notice* line = firstNotice(result, Problem::LineCut);
  EXPECT_EQ(line->line, 3u);
  EXPECT_EQ(line->record, "@I1@");
  EXPECT_EQ(line->detail, "a line longer than 4096 bytes; the rest of it was not read");
  const Notice* cut = firstNotice(result, Problem::TextCut);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->line, 3u);
  EXPECT_EQ(cut->detail,
            "'" + std::string(40, 'A') + "' (the beginning of a longer text) cut to '" + std::string(17, 'A') + "'");

  ImportResult heads =
      importText("0 HEAD\n0 @I1@ INDI\n0 @I2@ INDI\n1 NAME " + given + "\n0 @N1@ NOTE " + given + "\n");
  std::vector<std::pair<std::size_t, std::string>> cuts;
  for (const Notice& n : heads.notices) {
    if (n.problem == Problem::LineCut) cuts.emplace_back(n.line, n.record);
  }
  EXPECT_EQ(cuts, (std::vector<std::pair<std::size_t, std::string>>{{4, "@I2@"}, {5, "@N1@"}}))
      << "each cut line is named with its own record, a record's first line too";

  // The first line keeps 4096 bytes, of which "0 N " takes 4, leaving a value of 4092. The CONC
  // line has room to add only 4 more bytes, and the CONT line adds nothing, not even its line
  // feed.
  std::istringstream in("0 N " + given + "\n1 CONC " + given + "\n1 CONT " + given + "\n");
  LineSource lines(in);
  EXPECT_EQ(lines.next()->size(), kLineBytesKept);
  std::istringstream again(in.str());
  RecordSource records(again);
  EXPECT_EQ(records.next()->value.size(), kValueBytesKept) << "continuations stop growing the value";
}

TEST(GedcomLongLines, ARecordKeepsABoundedNumberOfLines) {
  std::string bytes = "0 HEAD\n0 @I1@ INDI\n";
  for (std::size_t i = 0; i < kRecordLinesKept + 50; ++i) bytes += "1 NOTE n\n";
  bytes += "1 NAME Late /Lee/\n0 @I2@ INDI\n1 NAME Next /Lee/\n0 TRLR\n";
  ImportResult result = importText(bytes);
  EXPECT_EQ(count(result, Problem::RecordCut), 1u);
  const Notice* cut = firstNotice(result, Problem::RecordCut);
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->line, 3 + kRecordLinesKept);
  EXPECT_EQ(cut->record, "@I1@");
  // The NAME came after the limit, so the person is stored without a surname.
  EXPECT_EQ(result.database.person(1).surname, "");
  EXPECT_EQ(result.database.person(2).surname, "Lee") << "the next record is read whole";
}

std::string adoptionFile(const std::string& pedigree) {
  return "0 HEAD\n"
         "0 @I1@ INDI\n1 NAME Father /Lee/\n1 FAMS @F1@\n"
         "0 @I2@ INDI\n1 NAME Child /Lee/\n1 FAMC @F1@\n2 PEDI " +
         pedigree +
         "\n"
         "0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n"
         "0 TRLR\n";
}

TEST(GedcomParents, AnAdoptiveFamilyIsNeverLinkedAsTheBirthParents) {
  // Whatever is not "birth" counts as no birth family, including "other". The notice repeats the
  // word as the file spells it, so "ADOPTED" stays in capitals.
  for (const char* pedigree : {"adopted", "foster", "sealing", "ADOPTED", "other"}) {
    SCOPED_TRACE(pedigree);
    ImportResult result = importText(adoptionFile(pedigree));
    // Zero stands for no family. People and families are numbered in the order of their records,
    // which makes @I2@ person 2 and @F1@ family 1.
    EXPECT_EQ(result.database.person(2).parentsFamily, 0) << "not even through the family's CHIL";
    EXPECT_EQ(count(result, Problem::NoBirthFamily), 1u);
    const Notice* notice = firstNotice(result, Problem::NoBirthFamily);
    ASSERT_NE(notice, nullptr);
    // The notice points at the FAMC line, not at the PEDI line below it that decided the case.
    EXPECT_EQ(notice->line, 7u);
    EXPECT_EQ(notice->record, "@I2@");
    EXPECT_EQ(notice->detail, std::string("no birth family, only '@F1@' (PEDI ") + pedigree + "); no parents linked");
    EXPECT_EQ(result.firstRecords[static_cast<std::size_t>(Problem::NoBirthFamily)], std::vector<std::string>{"@I2@"});
  }
  for (const char* pedigree : {"birth", "Birth"}) {
    ImportResult result = importText(adoptionFile(pedigree));
    EXPECT_EQ(result.database.person(2).parentsFamily, 1) << pedigree;
    EXPECT_EQ(count(result, Problem::NoBirthFamily), 0u);
  }
  // The second FAMC has no PEDI and is taken as the birth family. One such family is enough to
  // keep the notice away, even with an adoptive one named before it.
  ImportResult both =
      importText("0 HEAD\n0 @I1@ INDI\n1 FAMC @F2@\n2 PEDI adopted\n1 FAMC @F1@\n0 @F1@ FAM\n0 @F2@ FAM\n0 TRLR\n");
  EXPECT_EQ(both.database.person(1).parentsFamily, 1) << "the birth family, though named second";
  EXPECT_EQ(count(both, Problem::NoBirthFamily), 0u);
}

TEST(GedcomParents, ALoopInThePedigreeIsReportedWithItsRecords) {
  // @I1@ is a child of @F1@, whose husband is @I2@, and @I2@ is a child of @F2@, whose wife is
  // @I1@, so the loop runs through a father and a mother. @I4@ leads into that loop, but nobody in
  // it descends from @I4@, so only two loops are counted.
  ImportResult result = importText(
      "0 HEAD\n"
      "0 @I1@ INDI\n1 NAME Ann /Lee/\n1 FAMC @F1@\n"  // line 2
      "0 @I2@ INDI\n1 FAMC @F2@\n"                    // line 5
      "0 @I3@ INDI\n1 FAMC @F3@\n"                    // line 7
      "0 @I4@ INDI\n1 FAMC @F1@\n"                    // a child of the loop, not in it
      "0 @F1@ FAM\n1 HUSB @I2@\n"
      "0 @F2@ FAM\n1 WIFE @I1@\n"
      "0 @F3@ FAM\n1 HUSB @I3@\n"  // their own father
      "0 TRLR\n");
  EXPECT_EQ(count(result, Problem::PedigreeLoop), 2u);
  std::vector<Notice> loops;
  for (const Notice& n : result.notices) {
    if (n.problem == Problem::PedigreeLoop) loops.push_back(n);
  }
  // Stops the test here if a loop is missing, since the checks below index the vector.
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0].record, "@I1@");
  EXPECT_EQ(loops[0].line, 2u);
  EXPECT_EQ(loops[0].detail, "a loop in the pedigree, each a child of the next: @I1@ > @I2@ > @I1@");
  EXPECT_EQ(loops[1].record, "@I3@");
  EXPECT_EQ(loops[1].detail, "a loop in the pedigree, each a child of the next: @I3@ > @I3@");
  EXPECT_EQ(result.database.person(4).parentsFamily, 1) << "the links stay as the file has them";

  std::string ring = "0 HEAD\n";
  constexpr int kRing = 20;
  for (int i = 1; i <= kRing; ++i) ring += "0 @I" + std::to_string(i) + "@ INDI\n1 FAMC @F" + std::to_string(i) + "@\n";
  // Person i is a child of family i, whose husband is person i + 1; for i = 20 the remainder is 0
  // and the husband is person 1, which closes the ring. The notice names the first 12 people and
  // gives the total for the rest.
  for (int i = 1; i <= kRing; ++i)
    ring += "0 @F" + std::to_string(i) + "@ FAM\n1 HUSB @I" + std::to_string(i % kRing + 1) + "@\n";
  ImportResult long_loop = importText(ring + "0 TRLR\n");
  ASSERT_EQ(count(long_loop, Problem::PedigreeLoop), 1u);
  const Notice* notice = firstNotice(long_loop, Problem::PedigreeLoop);
  EXPECT_EQ(notice->detail,
            "a loop in the pedigree, each a child of the next: @I1@ > @I2@ > @I3@ > @I4@ > @I5@ > @I6@ > @I7@ > "
            "@I8@ > @I9@ > @I10@ > @I11@ > @I12@ > ... (20 people in all)");
}

TEST(GedcomCharacters, EachChangeIsCountedUnderItsOwnNameWithLineAndRecord) {
  ImportResult result = importText(
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @I1@ INDI\n1 NAME Jos\xC3\xA9 /Garc\xC3\xAD"
      "a/\n"                                                 // é is in code page 437: only made plain
      "0 @I2@ INDI\n1 NAME \xC5\x81ukasz /W\xC3\xB3jcik/\n"  // Ł is not
      "0 TRLR\n");
  // The é ends the given name and is made a plain e, while the í inside the surname stays and
  // becomes the single byte A1 of code page 437. These are two different changes: only the first
  // is counted, as LastLetterPlain.
  EXPECT_EQ(result.database.person(1).given[0], "Jose");
  EXPECT_EQ(result.database.person(1).surname,
            "Garc\xA1"
            "a");
  EXPECT_EQ(count(result, Problem::LastLetterPlain), 1u);
  EXPECT_EQ(count(result, Problem::CharacterReplaced), 1u);
  const Notice* plain = firstNotice(result, Problem::LastLetterPlain);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->line, 4u);
  EXPECT_EQ(plain->record, "@I1@");
  const Notice* replaced = firstNotice(result, Problem::CharacterReplaced);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->line, 6u);
  EXPECT_EQ(replaced->record, "@I2@");
  // Only Ł is counted as replaced, by L; the ó exists in the code page and is kept. The notice
  // quotes both texts in UTF-8, not in the bytes that are stored.
  EXPECT_EQ(replaced->detail,
            "'\u0141ukasz /W\u00F3jcik/' stored as 'Lukasz /W\u00F3jcik/': 1 character that PAF's "
            "code page lacks");
}

TEST(GedcomNotices, KeepsTheFirstNoticesOfAKindAndCountsThemAll) {
  std::string junk = "0 HEAD\n0 @I1@ INDI\n";
  // "junk" has no level, so each of these lines is skipped and raises one notice, ten more than
  // are kept. The count goes on after the list is full, and the file raises no notice of another
  // kind, so the list holds exactly the limit.
  for (std::size_t i = 0; i < kNoticesKept + 10; ++i) junk += "junk\n";
  ImportResult skipped = importText(junk + "0 TRLR\n");
  EXPECT_EQ(count(skipped, Problem::SkippedLine), kNoticesKept + 10);
  EXPECT_EQ(skipped.notices.size(), kNoticesKept);
}

}  // namespace
}  // namespace trevol::gedcom
