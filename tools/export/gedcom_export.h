#pragma once
// Writes a PAF 2 database, or the people of a chart, as a GEDCOM 5.5.1
// file in UTF-8, read through the program's own PAF layer: the same names,
// dates and links the charts show.

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "paf/paf_files.h"

namespace trevol::gedcom_export {

// What the export could not be sure of, could not write as it stands, or
// wrote as it stands though another program may refuse it.
enum class Doubt {
  LinkPastEnd,          // a family link or RIN past the end of its file (left out)
  LinkToEmptySlot,      // a RIN naming a record slot that holds no person (left out)
  EmptySlot,            // a record slot of the individual file that holds no person
  EmptyFamily,          // a family record that names no one and holds no marriage
  SpouseOfOtherFamily,  // a family naming a spouse whose own family is another
  NotInOwnFamily,       // a person whose own family names other spouses
  PedigreeLoop,         // a person who is their own ancestor
  DateNotShown,         // a year after 2010, which the charts show as no date
  DayWithoutMonth,      // a day without a month, which GEDCOM cannot give
  MonthBeyondTwelve,    // a month number 13 to 31, which the charts show as none
  DualYearsApart,       // a dual year whose second year is 100 or more years on
  ListedNotInDatabase,  // a RIN of the list that holds no person
  DayNotInMonth,        // a day its month does not have (30 February)
  NumberText,           // a text that is a number alone, which the charts show as nothing
  SlashInName,          // a given name or surname holding "/", which NAME cannot
  CommaInSurname,       // a surname holding ",", which SURN reads as two surnames
  CommaInPlaceLevel,    // a place level holding ",", which reads back as two levels
  SpouseOfOtherSex,     // a man as a family's wife, or a woman as its husband
  SameSpouseTwice,      // one person as both husband and wife of a family
  BlanksAtStart,        // a text beginning with blanks, which a GEDCOM line cannot keep
  GivenNamesApart,      // given names of more than three words in all, or with a comma
};
inline constexpr std::size_t kDoubtCount = static_cast<std::size_t>(Doubt::GivenNamesApart) + 1;

// The notices kept of each kind; the count goes on beyond them.
inline constexpr std::size_t kNoticesKept = 1000;

struct Notice {
  Doubt doubt;
  std::string record;  // "I58", "F12"
  std::string detail;
};

struct ExportReport {
  std::size_t individuals = 0;
  std::size_t families = 0;
  std::vector<Notice> notices;  // at most kNoticesKept of each kind
  std::array<std::size_t, kDoubtCount> counts{};
};

// The RINs to export, by RIN (index 0 unused); nothing for everyone.
using RinSelection = std::optional<std::vector<bool>>;

// A stored date in its GEDCOM form ("ABT 5 DEC 1750/51"), empty for no
// date, with what could not be carried over. The text always reads by the
// GEDCOM 5.5.1 date grammar: a year of at least three digits, a dual
// year of two, a day only of a month that has it.
struct GedcomDate {
  std::string text;
  std::optional<Doubt> doubt;
};
GedcomDate gedcomDate(const PafDate& date);

// A code page 437 text as a GEDCOM line value in UTF-8 ("@" doubled).
std::string gedcomText(std::string_view cp437);

// The four place levels as one GEDCOM place: the levels up to the last
// that holds a text, joined with ", "; an empty level before it is kept
// as an empty place between commas. Empty when every level is empty.
std::string gedcomPlace(const std::array<std::string, 4>& levels);

// Writes the GEDCOM file: header, individuals in RIN order, families in
// the order of their numbers, trailer. A selection exports only its
// people and the families in which one of them is a spouse or a child;
// references to anyone else are left out.
ExportReport writeGedcom(const PafFiles& paf, const RinSelection& selection, std::ostream& out,
                         std::string_view version);

// The summary's name of a kind of notice, singular for a count of 1.
std::string doubtSummary(Doubt doubt, std::size_t count);

}  // namespace trevol::gedcom_export
