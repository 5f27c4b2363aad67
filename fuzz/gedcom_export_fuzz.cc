// trevol-export on a fuzzed database: the whole database and the people of
// every other RIN, each written as GEDCOM that a reader takes as it stands.
// Checked: lines of a level, an optional record id, a tag and a value, in
// valid UTF-8 without control bytes and within 255 characters; levels that
// rise by one at most; HEAD first and TRLR last; record ids defined once;
// every pointer to a record of the right kind that the file holds, once, and
// every FAMS, FAMC, HUSB, WIFE and CHIL answered by its counterpart; "@" in
// texts doubled. The import reads the whole export back without a line it
// skips, a reference it misses or a date it does not know. The PAF files
// are never changed.
//
// Input: indiv2.dat, marr2.dat and name2.dat, split at the file separator;
// a file without its piece is missing.

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "testing/temp_dir.h"
#include "tools/export/database_snapshot.h"
#include "tools/export/gedcom_export.h"
#include "tools/import/gedcom_import.h"

namespace {

using namespace trevol;
using namespace trevol::gedcom_export;

constexpr std::size_t kLongestLine = 255;

bool validUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
    }
    i += length;
  }
  return true;
}

bool isPointer(std::string_view value) {
  return value.size() > 2 && value.front() == '@' && value.back() == '@' && value.find('@', 1) == value.size() - 1;
}

struct Line {
  int level = 0;
  std::string id;
  std::string tag;
  std::string value;
};

Line parseLine(const std::string& text) {
  if (text.empty() || text.size() > kLongestLine) fuzz::violated("a line empty or over 255 characters: " + text);
  if (!validUtf8(text)) fuzz::violated("a line that is not UTF-8: " + text);
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) fuzz::violated("a control byte in: " + text);
  }
  Line line;
  std::size_t space = text.find(' ');
  if (space == std::string::npos || space != 1 || text[0] < '0' || text[0] > '9') fuzz::violated("no level: " + text);
  line.level = text[0] - '0';
  std::string rest = text.substr(space + 1);
  if (!rest.empty() && rest.front() == '@') {
    std::size_t end = rest.find(' ');
    line.id = rest.substr(0, end);
    if (!isPointer(line.id) || line.level != 0) fuzz::violated("a bad record id: " + text);
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
  }
  std::size_t end = rest.find(' ');
  line.tag = rest.substr(0, end);
  line.value = end == std::string::npos ? "" : rest.substr(end + 1);
  if (line.tag.empty() || line.tag.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
    fuzz::violated("a bad tag: " + text);
  if (!line.value.empty() && (line.value.front() == ' ' || line.value.back() == ' '))
    fuzz::violated("a blank at an end of the value: " + text);
  return line;
}

// The links in both directions, as (record, tag, target).
using Links = std::set<std::tuple<std::string, std::string, std::string>>;

void checkGedcom(const std::string& gedcom) {
  std::istringstream in(gedcom);
  std::string text;
  std::vector<Line> lines;
  while (std::getline(in, text)) lines.push_back(parseLine(text));
  if (lines.empty() || lines.front().tag != "HEAD" || lines.front().level != 0) fuzz::violated("no HEAD first");
  if (lines.back().tag != "TRLR" || lines.back().level != 0) fuzz::violated("no TRLR last");
  std::map<std::string, std::string> kinds;  // record id -> tag
  Links links;
  int previous = -1;
  std::string record;
  static const std::map<std::string, std::string> kPointerKinds = {
      {"FAMS", "FAM"}, {"FAMC", "FAM"}, {"HUSB", "INDI"}, {"WIFE", "INDI"}, {"CHIL", "INDI"}, {"SUBM", "SUBM"}};
  for (const Line& line : lines) {
    if (line.level > previous + 1) fuzz::violated("a level that rises by more than one: " + line.tag);
    previous = line.level;
    if (line.level == 0) {
      record = line.id;
      if (!line.id.empty() && !kinds.emplace(line.id, line.tag).second) fuzz::violated("defined twice: " + line.id);
      continue;
    }
    auto pointer = kPointerKinds.find(line.tag);
    if (pointer != kPointerKinds.end() && line.level == 1) {
      if (!isPointer(line.value)) fuzz::violated(line.tag + " without a pointer: " + line.value);
      if (!links.emplace(record, line.tag, line.value).second)
        fuzz::violated(record + " " + line.tag + " " + line.value + " twice");
      continue;
    }
    for (std::size_t i = 0; i < line.value.size(); ++i) {
      if (line.value[i] != '@') continue;
      if (i + 1 >= line.value.size() || line.value[i + 1] != '@') fuzz::violated("a lone @ in: " + line.value);
      ++i;
    }
  }
  for (const auto& [from, tag, to] : links) {
    auto kind = kinds.find(to);
    if (kind == kinds.end() || kind->second != kPointerKinds.at(tag))
      fuzz::violated(tag + " " + to + " points nowhere");
    if (tag == "SUBM") continue;
    bool answered = false;
    if (tag == "FAMS") answered = links.count({to, "HUSB", from}) || links.count({to, "WIFE", from});
    if (tag == "FAMC") answered = links.count({to, "CHIL", from}) > 0;
    if (tag == "HUSB" || tag == "WIFE") answered = links.count({to, "FAMS", from}) > 0;
    if (tag == "CHIL") answered = links.count({to, "FAMC", from}) > 0;
    if (!answered) fuzz::violated(from + " " + tag + " " + to + " is not answered by " + to);
  }
}

// Given names that hold blanks and place levels that hold commas are not
// asked about: GEDCOM separates the pieces by those very characters.
void checkImportReads(const std::string& gedcom) {
  std::istringstream in(gedcom);
  try {
    gedcom::ImportResult result = gedcom::importGedcom(in, gedcom::Trailer::Require);
    for (gedcom::Problem problem :
         {gedcom::Problem::SkippedLine, gedcom::Problem::MissingRecord, gedcom::Problem::DateNotRecognised,
          gedcom::Problem::DateCannotBeHeld, gedcom::Problem::LineCut, gedcom::Problem::TextCut}) {
      if (result.problemCounts[static_cast<std::size_t>(problem)] != 0)
        fuzz::violated("the import of the export reports: " +
                       gedcom::problemSummary(problem, result.problemCounts[static_cast<std::size_t>(problem)]));
    }
  } catch (const gedcom::ImportRefused& refused) {
    // More families or name texts than the import writes: a database that
    // only another program made. A database without a person exports a
    // file without one, which the import never takes for a database.
    std::string why = refused.what();
    bool nobody = gedcom.find(" INDI\n") == std::string::npos && why.find("no individuals") != std::string::npos;
    if (why.find("more than") == std::string::npos && !nobody) fuzz::violated("the import refused the export: " + why);
  }
}

void exportAndCheck(const DatabaseSnapshot& database, const RinSelection& selection) {
  std::ostringstream out;
  ExportReport report = writeGedcom(database.files(), selection, out, "fuzz");
  checkGedcom(out.str());
  checkImportReads(out.str());
  std::size_t notices = 0;
  for (std::size_t count : report.counts) notices += std::min(count, kNoticesKept);
  if (notices != report.notices.size()) fuzz::violated("notices and their counts disagree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> pieces = fuzz::splitInput({data, size}, 3);
  testing::TempDir dir;
  fuzz::writeDatabase(dir.path(), pieces);
  std::map<std::string, std::string> before = fuzz::directoryContents(dir.path());
  try {
    DatabaseSnapshot database(dir.path());
    exportAndCheck(database, std::nullopt);
    std::vector<bool> everyOther(kRinCount, false);
    for (std::size_t rin = 1; rin < everyOther.size(); rin += 2) everyOther[rin] = true;
    exportAndCheck(database, everyOther);
  } catch (const ExportRefused&) {
    // A missing or empty file: refused before anything is written.
  }
  if (fuzz::directoryContents(dir.path()) != before) fuzz::violated("the export changed the PAF files");
  return 0;
}
