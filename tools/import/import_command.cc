#include "tools/import/import_command.h"

#include <fstream>
#include <iomanip>
#include <system_error>

#include "tools/import/gedcom_import.h"

namespace trevol::gedcom {
namespace {

constexpr std::string_view kUsage = R"(Usage: trevol-import [--force] FILE.ged DIR
       trevol-import --help | --version

Makes a PAF 2 database (indiv2.dat, marr2.dat, name2.dat) in the directory
DIR from the GEDCOM 5.5 file FILE.ged, so that TREVOL can chart it. DIR is
created when missing.

  --force   replace the PAF files that DIR already holds
  --help    show this text
  --version show the program's version

Individuals get RINs 1, 2, 3 ... in the order of the file. Names, sex,
birth, christening, death and burial with date and place, the first own
family, the birth family and families with husband, wife and marriage are
carried over; places are split at commas into four levels. Anything the PAF
files cannot hold (texts over 17 characters, more than three given names,
dates PAF cannot store ...) is reported with its line and counted at the
end. Characters are converted to code page 437.
)";

struct Arguments {
  bool help = false;
  bool version = false;
  Overwrite overwrite = Overwrite::Refuse;
  std::vector<std::string> files;
  std::string unknown;
};

Arguments parse(const std::vector<std::string>& arguments) {
  Arguments parsed;
  for (const std::string& a : arguments) {
    if (a == "--help" || a == "-h") {
      parsed.help = true;
    } else if (a == "--version") {
      parsed.version = true;
    } else if (a == "--force") {
      parsed.overwrite = Overwrite::Replace;
    } else if (a.size() > 1 && a.front() == '-') {
      parsed.unknown = a;
    } else {
      parsed.files.push_back(a);
    }
  }
  return parsed;
}

void printNotices(const ImportResult& result, std::ostream& out) {
  for (const Notice& n : result.notices) {
    out << "line " << n.line;
    if (!n.record.empty()) out << ", " << n.record;
    out << ": " << n.detail << "\n";
  }
}

void printSummary(const ImportResult& result, const std::string& directory, std::ostream& out) {
  out << "Wrote " << result.database.personCount() << " individuals, " << result.database.familyCount()
      << " families and " << result.database.nameTextCount() << " name texts to " << directory
      << " (characters read as " << result.charset << ").\n";
  bool any = result.substitutedCharacters > 0;
  for (std::size_t count : result.problemCounts) any |= count > 0;
  if (!any) {
    out << "Everything was carried over.\n";
    return;
  }
  out << "Not carried over as it stands:\n";
  for (std::size_t i = 0; i < kProblemCount; ++i) {
    if (result.problemCounts[i] == 0) continue;
    out << std::setw(7) << result.problemCounts[i] << "  " << problemSummary(static_cast<Problem>(i)) << "\n";
  }
  if (result.substitutedCharacters > 0)
    out << std::setw(7) << result.substitutedCharacters
        << "  characters that code page 437 lacks (replaced by a plain letter or \"?\")\n";
}

int import(const std::string& file, const std::string& directory, Overwrite overwrite, std::ostream& out,
           std::ostream& err) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    err << "trevol-import: cannot read " << file << "\n";
    return 1;
  }
  try {
    ImportResult result = importGedcom(in);
    writeImportedDatabase(result.database, directory, overwrite);
    printNotices(result, out);
    printSummary(result, directory, out);
  } catch (const ImportRefused& refused) {
    err << "trevol-import: " << refused.what() << "\n";
    return 1;
  } catch (const std::system_error& failed) {
    err << "trevol-import: " << failed.what() << "; nothing was written\n";
    return 1;
  }
  return 0;
}

}  // namespace

int runImportCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  Arguments parsed = parse(arguments);
  if (parsed.help) {
    out << kUsage;
    return 0;
  }
  if (parsed.version) {
    out << "trevol-import " << TREVOL_VERSION << "\n";
    return 0;
  }
  if (!parsed.unknown.empty() || parsed.files.size() != 2) {
    if (!parsed.unknown.empty()) err << "trevol-import: unknown option " << parsed.unknown << "\n";
    err << kUsage;
    return 2;
  }
  return import(parsed.files[0], parsed.files[1], parsed.overwrite, out, err);
}

}  // namespace trevol::gedcom
