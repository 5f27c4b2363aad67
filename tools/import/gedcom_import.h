#pragma once
// Turns a GEDCOM file into a PAF 2 database: individuals, families, names,
// places and dates, with a notice for everything the PAF records cannot
// hold as it stands.

#include <array>
#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "writer/paf_writer.h"

namespace trevol::gedcom {

// The most records the import writes: RINs are 16 bits; family and name
// links are kept to 15 bits so that readers taking them as signed numbers
// read them too (name link 1 is the root of the name tree).
inline constexpr std::size_t kMaxImportPeople = kLargestRin;
inline constexpr std::size_t kMaxImportFamilies = 32767;
inline constexpr std::size_t kMaxImportNameTexts = 32766;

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
inline constexpr std::size_t kProblemCount = 26;

// Problems only counted in the summary, each too common in good files to be
// worth a line of its own.
inline constexpr bool isCountedOnly(Problem problem) {
  return problem == Problem::PlaceWithoutDate || problem == Problem::JulianDate;
}

// The notices kept of each problem; the count goes on beyond them.
inline constexpr std::size_t kNoticesKept = 1000;

// One thing the import could not carry over as it stands.
struct Notice {
  Problem problem;
  std::size_t line = 0;
  std::string record;  // the record's cross-reference id, if it has one, as shown
  std::string detail;  // in UTF-8, with control characters shown as "\xNN"
};

struct ImportResult {
  writer::PafDatabase database;
  // In the order of the file, at most kNoticesKept of each problem.
  std::vector<Notice> notices;
  std::array<std::size_t, kProblemCount> problemCounts{};
  // The records of the first notices of each problem, for the summary.
  std::array<std::vector<std::string>, kProblemCount> firstRecords{};
  // The characters the texts were read as, and why when the file does not
  // say: "ANSEL", "UTF-8 (the file has no CHAR line, and ...)".
  std::string charset;
  // The file's last line when it does not end with a 0 TRLR record (it may
  // have been cut short); 0 when it does.
  std::size_t endsWithoutTrailerAt = 0;
};

// The file is no GEDCOM file, or exceeds what the PAF files can hold, or is
// refused for another reason; nothing is to be written.
class ImportRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether a file that ends without 0 TRLR is refused or imported with a
// warning.
enum class Trailer { Warn, Require };

// Reads the whole file. Throws ImportRefused for a file whose first line is
// not 0 HEAD, for a file without individuals, for more than the limits
// above, and for a missing trailer when it is required.
ImportResult importGedcom(std::istream& in, Trailer trailer = Trailer::Warn);

// At most a short beginning of a code page 437 text, in UTF-8, quoted and
// marked as cut when it is longer: what notices show of the texts they name.
std::string quoted(std::string_view cp437Text);

// What the summary says of `count` cases of a problem, in the singular or
// the plural ("1 name cut to 17 characters", "2 names ...").
std::string problemSummary(Problem problem, std::size_t count);

}  // namespace trevol::gedcom
