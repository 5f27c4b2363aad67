#pragma once
// GEDCOM dates as PAF stores them.

#include <string>
#include <string_view>

#include "paf/records.h"

namespace trevol::gedcom {

enum class DateOutcome {
  Empty,          // no date given
  Stored,         // the date is stored
  StoredUnshown,  // stored, but after 2010, which the charts do not show
  NotRecognised,  // a phrase, another calendar or text that is not a date
  CannotHold,     // a date beyond what the stored fields hold
  BeforeChrist,   // a year before Christ, which the stored fields cannot hold
};

struct ConvertedDate {
  PafDate date{};
  DateOutcome outcome = DateOutcome::Empty;
  // A date of the Julian calendar, stored as written.
  bool julian = false;
  // The date as GEDCOM writes it ("9 NOV 1841") when it was read from
  // another way of writing it ("Tuesday, 9th November 1841"); else empty.
  std::string readAs;
};

// Day, month and year (each but the year optional, a day only with a
// month); ABT, EST and CAL as about, BEF as before, AFT as after; BET x AND
// y as about the year of x; FROM x, TO y and FROM x TO y as x (or y) exact;
// INT x (phrase) as x exact; a dual year 1750/51 or 1750/1751 as a dual
// offset. The Gregorian calendar escape is allowed, and the Julian one,
// whose dates are stored as written (as the records of their time give
// them); any other calendar makes the date not recognised, and so does a
// year before Christ ("560 BC", "B.C.", "BCE").
//
// A date that is no GEDCOM date is read as people and programs write dates,
// when it is one: a weekday ("Tuesday,"), ordinal days ("9th"), month
// names in English, full or short, before or after the day ("November 9,
// 1841"), and ISO dates ("2000-05-20"); `readAs` then says how it was read.
ConvertedDate convertGedcomDate(std::string_view text);

}  // namespace trevol::gedcom
