/*
 * Checks, through table-driven tests, how date texts become packed PAF dates and which outcome is
 * reported when they do not. Each test runs its rows through convertGedcomDate and compares the
 * result with encodePafDate of the expected parts, so the packed bits are never spelled out here.
 * Rows that must give an ordinary stored date share StoredCase and expectStored, with the Julian
 * flag as the one difference; the other two tests have row types of their own. No state passes
 * between rows or tests.
 */
#include "tools/import/gedcom_dates.h"

#include <gtest/gtest.h>

#include "writer/paf_writer.h"

namespace trevol::gedcom {
namespace {

using writer::DateQualifier;
using writer::encodePafDate;

constexpr auto kBef = DateQualifier::Before;
constexpr auto kAbt = DateQualifier::About;
constexpr auto kExact = DateQualifier::Exact;
constexpr auto kAft = DateQualifier::After;

// A text the import stores as a date: the stored date and whether it is
// marked as Julian.
struct StoredCase {
  const char* text;
  // Month and day are 0 where the text gives none; a BET range keeps only the year, so both are 0
  // there.
  int year, month, day;
  DateQualifier qualifier;
  // Second year minus first, 0 for a single year: 1750/51 gives 1.
  int dual;
};

// Requires exactly Stored, so a row with a year after 2010 fails here even though its date is
// packed. The EXPECT checks do not stop the test, and the streamed text tells which row failed.
void expectStored(const StoredCase& c, bool julian) {
  ConvertedDate converted = convertGedcomDate(c.text);
  EXPECT_EQ(converted.outcome, DateOutcome::Stored) << c.text;
  EXPECT_EQ(converted.julian, julian) << c.text;
  EXPECT_EQ(converted.date, encodePafDate(c.year, c.month, c.day, c.qualifier, c.dual)) << c.text;
}

TEST(GedcomDates, ConvertToStoredDates) {
  // A short second year borrows the leading digits of the first and moves up one step if it is not
  // later: 1799/00 gives 1700, then 1800, so the offset is 1. 1700/1955 reaches the largest offset
  // accepted, 255. 31 FEB passes because a day is checked only against 1 to 31, not against its
  // month.
  const StoredCase cases[] = {
      {"5 DEC 1750", 1750, 12, 5, kExact, 0},
      {"5 dec 1750", 1750, 12, 5, kExact, 0},
      {"  05  DEC   1750 ", 1750, 12, 5, kExact, 0},
      {"JUN 1750", 1750, 6, 0, kExact, 0},
      {"1750", 1750, 0, 0, kExact, 0},
      {"ABT 1750", 1750, 0, 0, kAbt, 0},
      {"EST 3 MAR 1700", 1700, 3, 3, kAbt, 0},
      {"CAL FEB 1700", 1700, 2, 0, kAbt, 0},
      {"BEF 8 NOV 1874", 1874, 11, 8, kBef, 0},
      {"AFT 1900", 1900, 0, 0, kAft, 0},
      {"BET 1750 AND 1760", 1750, 0, 0, kAbt, 0},
      {"BET 3 MAR 1750 AND 9 APR 1760", 1750, 0, 0, kAbt, 0},
      {"FROM 1750 TO 1760", 1750, 0, 0, kExact, 0},
      {"FROM 2 JAN 1750", 1750, 1, 2, kExact, 0},
      {"TO 1760", 1760, 0, 0, kExact, 0},
      {"INT 4 JUL 1776 (Independence Day)", 1776, 7, 4, kExact, 0},
      {"@#DGREGORIAN@ 1 JAN 1800", 1800, 1, 1, kExact, 0},
      {"1750/51", 1750, 0, 0, kExact, 1},
      {"1750/1751", 1750, 0, 0, kExact, 1},
      {"11 FEB 1750/51", 1750, 2, 11, kExact, 1},
      {"ABT 1750/1", 1750, 0, 0, kAbt, 1},
      {"1799/00", 1799, 0, 0, kExact, 1},
      {"1700/1955", 1700, 0, 0, kExact, 255},
      {"31 FEB 1750", 1750, 2, 31, kExact, 0},
      {"2010", 2010, 0, 0, kExact, 0},
  };
  for (const StoredCase& c : cases) expectStored(c, false);
}

TEST(GedcomDates, ReportWhatCannotBeStored) {
  struct Case {
    const char* text;
    DateOutcome outcome;
  };
  // Neighbouring rows pin down limits and the order of checks. 1700/1956 reads as a date but its
  // offset of 256 does not fit, hence CannotHold, while 1750/1749 fails already in reading. BC
  // marks are looked for before BET is handled, so a BC range is BeforeChrist. "Tuesday, 1841"
  // loses its weekday in the second reading but is still refused, as that reading must name a
  // month.
  const Case cases[] = {
      {"", DateOutcome::Empty},
      {"   ", DateOutcome::Empty},
      {"2011", DateOutcome::StoredUnshown},
      {"4095", DateOutcome::StoredUnshown},
      {"4096", DateOutcome::CannotHold},
      {"0", DateOutcome::CannotHold},
      {"1700/1956", DateOutcome::CannotHold},
      {"1750/1750", DateOutcome::NotRecognised},
      {"1750/1749", DateOutcome::NotRecognised},
      {"(about the time of the flood)", DateOutcome::NotRecognised},
      {"@#DHEBREW@ 5700", DateOutcome::NotRecognised},
      {"@#DFRENCH R@ 1 VEND 1", DateOutcome::NotRecognised},
      {"HEBREW 5700", DateOutcome::NotRecognised},
      {"@#DJULIAN@ @#DGREGORIAN@ 1700", DateOutcome::NotRecognised},
      {"500 B.C.", DateOutcome::BeforeChrist},
      {"ABT 560 BC", DateOutcome::BeforeChrist},
      {"44 BCE", DateOutcome::BeforeChrist},
      {"BET 10 BC AND 5 BC", DateOutcome::BeforeChrist},
      {"32 JAN 1750", DateOutcome::NotRecognised},
      {"0 JAN 1750", DateOutcome::NotRecognised},
      {"5 1750", DateOutcome::NotRecognised},
      {"the 9th of never", DateOutcome::NotRecognised},
      {"11st", DateOutcome::NotRecognised},
      {"ABT 11st", DateOutcome::NotRecognised},
      {"1750th", DateOutcome::NotRecognised},
      {"9th 1750", DateOutcome::NotRecognised},
      {"November 1841th", DateOutcome::NotRecognised},
      {"Tuesday, 1841", DateOutcome::NotRecognised},
      {"1841.", DateOutcome::NotRecognised},
      {"Tuesday", DateOutcome::NotRecognised},
      {"2000-13-01", DateOutcome::NotRecognised},
      {"20-05-2000", DateOutcome::NotRecognised},
      {"November 32, 1841", DateOutcome::NotRecognised},
      {"1 JAN", DateOutcome::NotRecognised},
      {"BET 1750", DateOutcome::NotRecognised},
      {"BET 1750 AND", DateOutcome::NotRecognised},
      {"FROM 1750 TO later", DateOutcome::NotRecognised},
      {"ABT", DateOutcome::NotRecognised},
      {"ABT ABT 1750", DateOutcome::NotRecognised},
      {"1750-1760", DateOutcome::NotRecognised},
      {"1750/5x", DateOutcome::NotRecognised},
      {"1 2 JAN 1750", DateOutcome::NotRecognised},
  };
  for (const Case& c : cases) {
    ConvertedDate converted = convertGedcomDate(c.text);
    EXPECT_EQ(converted.outcome, c.outcome) << c.text;
    // StoredUnshown is the one outcome in this table that carries a date; the others must leave it
    // empty, so that no half-read date reaches a record.
    if (c.outcome != DateOutcome::StoredUnshown) {
      EXPECT_EQ(converted.date, PafDate{}) << c.text;
    }
  }
  EXPECT_EQ(convertGedcomDate("2011").date, encodePafDate(2011));
}

// Dates as people and programs write them are read, and say how.
TEST(GedcomDates, ReadDatesWrittenInWords) {
  struct Case {
    const char* text;
    // Empty marks a row that must not be recognised; its date fields are then unused.
    const char* readAs;
    int year, month, day;
    DateQualifier qualifier;
  };
  // These rows fail the strict reading and succeed in the second one. "Nov. 9, 1841" loses its
  // comma and full stop, then month and day change places to give 9 NOV 1841. "the 3rd of March
  // 1700" fails because THE is kept, which makes four words where a date has three at most.
  const Case cases[] = {
      {"Tuesday, 9th November 1841", "9 NOV 1841", 1841, 11, 9, kExact},
      {"9 November 1841", "9 NOV 1841", 1841, 11, 9, kExact},
      {"November 9, 1841", "9 NOV 1841", 1841, 11, 9, kExact},
      {"Nov. 9, 1841", "9 NOV 1841", 1841, 11, 9, kExact},
      {"Sept 1st 1900", "1 SEP 1900", 1900, 9, 1, kExact},
      {"the 3rd of March 1700", "", 0, 0, 0, kExact},
      {"3rd of March 1700", "3 MAR 1700", 1700, 3, 3, kExact},
      {"Wed 22nd December 1999", "22 DEC 1999", 1999, 12, 22, kExact},
      {"January 1750", "JAN 1750", 1750, 1, 0, kExact},
      {"May 2, 1890", "2 MAY 1890", 1890, 5, 2, kExact},
      {"2000-05-20", "20 MAY 2000", 2000, 5, 20, kExact},
      {"1888-02", "FEB 1888", 1888, 2, 0, kExact},
      {"ABT 2000-05-20", "ABT 20 MAY 2000", 2000, 5, 20, kAbt},
      {"abt. March 1750", "ABT MAR 1750", 1750, 3, 0, kAbt},
      {"BEF June 5th, 1801", "BEF 5 JUN 1801", 1801, 6, 5, kBef},
  };
  for (const Case& c : cases) {
    ConvertedDate converted = convertGedcomDate(c.text);
    if (c.readAs[0] == '\0') {
      EXPECT_EQ(converted.outcome, DateOutcome::NotRecognised) << c.text;
      // The zeros of such a row are no date to compare with.
      continue;
    }
    EXPECT_EQ(converted.outcome, DateOutcome::Stored) << c.text;
    EXPECT_EQ(converted.readAs, c.readAs) << c.text;
    EXPECT_EQ(converted.date, encodePafDate(c.year, c.month, c.day, c.qualifier, 0)) << c.text;
  }
  // A GEDCOM date says nothing of how it was read.
  EXPECT_EQ(convertGedcomDate("9 NOV 1841").readAs, "");
}

// Julian dates are stored as the records give them, and marked as such.
TEST(GedcomDates, JulianDatesAreStoredAsWritten) {
  // The escape is taken out wherever it stands, after ABT or at both ends of a range, and naming
  // the same calendar twice is no conflict. Day and month stay unshifted: 10 MAR 1700/01 keeps the
  // 10th of March 1700, with offset 1.
  const StoredCase cases[] = {
      {"@#DJULIAN@ 10 MAR 1700/01", 1700, 3, 10, kExact, 1},
      {"@#DJULIAN@ 1 JAN 1600", 1600, 1, 1, kExact, 0},
      {"ABT @#DJULIAN@ 1700", 1700, 0, 0, kAbt, 0},
      {"BET @#DJULIAN@ 1700 AND @#DJULIAN@ 1710", 1700, 0, 0, kAbt, 0},
      {"JULIAN 5 OCT 1582", 1582, 10, 5, kExact, 0},
  };
  for (const StoredCase& c : cases) expectStored(c, true);
  EXPECT_FALSE(convertGedcomDate("@#DGREGORIAN@ 1 JAN 1800").julian);
  // The flag needs a stored date as well as the escape, so a phrase under a Julian escape is not
  // marked.
  EXPECT_FALSE(convertGedcomDate("@#DJULIAN@ (in the frost)").julian);
}

}  // namespace
}  // namespace trevol::gedcom
