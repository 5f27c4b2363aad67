#pragma once
// Turns a GEDCOM file into a PAF 2 database: individuals, families, names,
// places and dates, with a notice for everything the PAF records cannot
// hold as it stands.

#include <array>
#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "writer/paf_writer.h"

namespace trevol::gedcom {

// The most records the import writes: RINs are 16 bits; family and name
// links are kept to 15 bits so that readers taking them as signed numbers
// read them too (name link 1 is the root of the name tree).
inline constexpr std::size_t kMaxImportPeople = 65535;
inline constexpr std::size_t kMaxImportFamilies = 32767;
inline constexpr std::size_t kMaxImportNameTexts = 32766;

enum class Problem {
  TextCut,            // a name or place text longer than 17 characters
  GivenNamesDropped,  // more than three given names
  NameSuffixDropped,  // text after the surname
  PlaceLevelsJoined,  // more than four place levels
  DateNotRecognised,  // phrases, other calendars, text that is no date
  DateCannotBeHeld,   // a year beyond 4095, a dual offset beyond 255
  DateNotShown,       // after 2010: stored, but the charts show no date
  FurtherFamily,      // a second own family of one person
  MissingRecord,      // a reference to a record the file does not have
  SkippedLine,        // a line that is not a GEDCOM line
  UnknownCharset,     // a CHAR value the import does not know
};
inline constexpr std::size_t kProblemCount = 11;

// One thing the import could not carry over as it stands.
struct Notice {
  Problem problem;
  std::size_t line = 0;
  std::string record;  // the record's cross-reference id, if it has one
  std::string detail;
};

struct ImportResult {
  writer::PafDatabase database;
  std::vector<Notice> notices;
  std::array<std::size_t, kProblemCount> problemCounts{};
  // Characters that code page 437 lacks, replaced by a plain letter or "?".
  std::size_t substitutedCharacters = 0;
  std::string charset;  // as the file declared or as it was detected
};

// The file exceeds what the PAF files can hold; nothing is to be written.
class ImportRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the whole file. Throws ImportRefused for more than the limits above.
ImportResult importGedcom(std::istream& in);

// The summary line's name of a problem ("name texts cut to 17 characters").
std::string problemSummary(Problem problem);

enum class Overwrite { Refuse, Replace };

// Writes the three PAF files into the directory (created when missing),
// first under temporary names that are renamed into place at the end, so
// that a failure leaves no half-written database. Existing PAF files (in
// any case of their names) are ImportRefused unless they are to be
// replaced.
void writeImportedDatabase(const writer::PafDatabase& database, const std::string& directory,
                           Overwrite overwrite);

}  // namespace trevol::gedcom
