#pragma once
// GEDCOM dates as PAF stores them.

#include <string_view>

#include "paf/records.h"

namespace trevol::gedcom {

enum class DateOutcome {
  Empty,          // no date given
  Stored,         // the date is stored
  StoredUnshown,  // stored, but after 2010, which the charts do not show
  NotRecognised,  // a phrase, another calendar or text that is not a date
  CannotHold,     // a date beyond what the stored fields hold
};

struct ConvertedDate {
  PafDate date{};
  DateOutcome outcome = DateOutcome::Empty;
};

// Day, month and year (each but the year optional, a day only with a
// month); ABT, EST and CAL as about, BEF as before, AFT as after; BET x AND
// y as about the year of x; FROM x, TO y and FROM x TO y as x (or y) exact;
// INT x (phrase) as x exact; a dual year 1750/51 or 1750/1751 as a dual
// offset. The Gregorian calendar escape is allowed; any other makes the date
// not recognised.
ConvertedDate convertGedcomDate(std::string_view text);

}  // namespace trevol::gedcom
