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

#include "tools/import/import_notices.h"
#include "writer/paf_writer.h"

namespace trevol::gedcom {

// The most records the import writes: RINs are 16 bits; family and name
// links are kept to 15 bits so that readers taking them as signed numbers
// read them too (name link 1 is the root of the name tree).
inline constexpr std::size_t kMaxImportPeople = kLargestRin;
inline constexpr std::size_t kMaxImportFamilies = 32767;
inline constexpr std::size_t kMaxImportNameTexts = 32766;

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
  // The INDI and FAM records of the file; fewer than the database's
  // records where the file's numbers are kept with empty slots between.
  std::size_t individuals = 0;
  std::size_t families = 0;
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

}  // namespace trevol::gedcom
