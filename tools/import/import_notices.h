#pragma once
// The kinds of notice of the import: what it could not carry over as the
// file has it, and the words the summary counts each kind in.

#include <cstddef>
#include <string>

namespace trevol::gedcom {

// What the import could not carry over as the file has it, in the order
// of the summary.
enum class Problem {
  TextCut,             // a name or place text longer than 17 characters
  GivenNamesDropped,   // more than three given names
  NameSuffixDropped,   // text after the surname
  NameFromPieces,      // a NAME of more than two slashes, taken from its pieces
  PrefixDropped,       // a prefix (NPFX) before the given names
  NumberNotShown,      // a name text that is a number alone: the charts show nothing
  PlaceLevelsJoined,   // more than four place levels
  PlaceNumberLeftOut,  // a place level that is a number alone (a postal code)
  PlaceWithoutDate,    // a place of an event without a date: charted only with one
  DateNotRecognised,   // phrases, other calendars, text that is no date
  DateReadFromWords,   // a date written in words or as an ISO date, read
  JulianDate,          // a Julian-calendar date, stored as written
  BeforeChrist,        // a year before Christ
  DateCannotBeHeld,    // a year beyond 4095, a dual offset beyond 255
  DateNotShown,        // after 2010: stored, but the charts show no date
  FurtherFamily,       // a second own family of one person
  MissingRecord,       // a reference to a record the file does not have
  SkippedLine,         // a line that is not a GEDCOM line
  UnknownCharset,      // a CHAR value the import does not know
  CharacterReplaced,   // a text with characters that code page 437 lacks
  Transliterated,      // a text in Cyrillic or Greek letters
  LastLetterPlain,     // a text whose accented last letter was made plain
  NoBirthFamily,       // only adoptive, step, foster or such parents' families
  PedigreeLoop,        // a person who is their own ancestor
  RecordCut,           // a record of more lines than the import keeps
  LineCut,             // a line longer than the import keeps
};
inline constexpr std::size_t kProblemCount = static_cast<std::size_t>(Problem::LineCut) + 1;

// Problems only counted in the summary, each too common in good files to be
// worth a line of its own.
bool isCountedOnly(Problem problem);

// The notices kept of each problem; the count goes on beyond them.
inline constexpr std::size_t kNoticesKept = 1000;

// What the summary says of `count` cases of a problem, in the singular or
// the plural ("1 name cut to 17 characters", "2 names ...").
std::string problemSummary(Problem problem, std::size_t count);

}  // namespace trevol::gedcom
