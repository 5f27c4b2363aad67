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
  CharacterReplaced,  // a text with characters that code page 437 lacks
  LastLetterPlain,    // a text whose accented last letter was made plain
  NoBirthFamily,      // only adoptive, foster or sealing parents' families
  PedigreeLoop,       // a person who is their own ancestor
  RecordCut,          // a record of more lines than the import keeps
  LineCut,            // a line longer than the import keeps
};
inline constexpr std::size_t kProblemCount = 17;

// The notices kept of each problem; the count goes on beyond them.
inline constexpr std::size_t kNoticesKept = 1000;

// One thing the import could not carry over as it stands.
struct Notice {
  Problem problem;
  std::size_t line = 0;
  std::string record;  // the record's cross-reference id, if it has one
  std::string detail;
};

struct ImportResult {
  writer::PafDatabase database;
  // In the order of the file, at most kNoticesKept of each problem.
  std::vector<Notice> notices;
  std::array<std::size_t, kProblemCount> problemCounts{};
  // The records of the first notices of each problem, for the summary.
  std::array<std::vector<std::string>, kProblemCount> firstRecords{};
  std::string charset;  // as the file declared or as it was detected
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
// not 0 HEAD, for more than the limits above, and for a missing trailer
// when it is required.
ImportResult importGedcom(std::istream& in, Trailer trailer = Trailer::Warn);

// At most a short beginning of a text, quoted and marked as cut when it is
// longer: what notices show of the texts they name.
std::string quoted(std::string_view text);

// The summary line's name of a problem ("name texts cut to 17 characters").
std::string problemSummary(Problem problem);

}  // namespace trevol::gedcom
