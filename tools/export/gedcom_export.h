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

// What the export could not be sure of, or could not write as it stands.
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
};
inline constexpr std::size_t kDoubtCount = 12;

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
// date, with what could not be carried over.
struct GedcomDate {
  std::string text;
  std::optional<Doubt> doubt;
};
GedcomDate gedcomDate(const PafDate& date);

// A code page 437 text as a GEDCOM line value in UTF-8 ("@" doubled).
std::string gedcomText(std::string_view cp437);

// The four place levels as one GEDCOM place: the levels joined with ", ",
// an empty level kept as an empty place between commas (without the blank
// at the end of the line); empty when every level is empty.
std::string gedcomPlace(const std::array<std::string, 4>& levels);

// Writes the GEDCOM file: header, individuals in RIN order, families in
// the order of their numbers, trailer. A selection exports only its
// people and the families in which one of them is a spouse or a child;
// references to anyone else are left out.
ExportReport writeGedcom(const PafFiles& paf, const RinSelection& selection, std::ostream& out,
                         std::string_view version);

// The summary's name of a kind of notice.
std::string doubtSummary(Doubt doubt);

}  // namespace trevol::gedcom_export
