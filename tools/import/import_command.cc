/*
 * Turns an argument list into one import run and its report. The arguments are parsed first, and
 * help, version and misuse end there without touching the target directory. Otherwise the GEDCOM
 * file is checked and opened, read into a result in memory, and only then are the PAF files
 * replaced, so a refusal of the input comes before the replacement begins. The report goes to one
 * stream and refusals and failures to the other, and the exceptions caught on the way become exit
 * status 1.
 */
#include "tools/import/import_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "core/paf_file_names.h"
#include "platform/directory_lock.h"
#include "tools/import/database_replacement.h"
#include "tools/import/gedcom_import.h"

namespace trevol::gedcom {
namespace {

constexpr std::string_view kUsage = R"(Usage: trevol-import [--force] [--accept-cut-short] [--strict] FILE.ged DIR
       trevol-import --help | --version

Makes a PAF 2 database (indiv2.dat, marr2.dat, name2.dat) in the directory
DIR from the GEDCOM 5.5, 5.5.1 or 7.0 file FILE.ged, so that TREVOL can
chart it. DIR is created when missing.

  --force   replace the PAF files that DIR already holds (an index
            trevol.idx there is removed with them)
  --accept-cut-short
            with --force, replace the PAF files even with a file that does
            not end with 0 TRLR; without it such a file never replaces them
  --strict  refuse a file that does not end with 0 TRLR (it may have been
            cut short) instead of importing it with a warning
  --help, -h
            show this text
  --version show the program's version

Individuals get RINs 1, 2, 3 ... in the order of the file; a file numbered
as trevol-export numbers (@I<n>@, @F<n>@) keeps those numbers. Names, sex,
birth, christening, death and burial with date and place, the first own
family, the birth family and families with husband, wife and marriage are
carried over; places are split at commas into four levels. Anything the PAF
files cannot hold (texts over 17 characters, more than three given names,
dates PAF cannot store ...) is reported with its line and counted at the
end. Characters are converted to code page 437, Cyrillic and Greek letters
written in Latin letters. A file that does not begin with 0 HEAD, or that
holds no individuals, is refused. The PAF files of DIR are replaced all
three or not at all.

Exit status: 0 when the database was written, 1 when nothing was written
(the file was refused or could not be read, or DIR could not be written),
2 for arguments that are not understood.
)";

// Problems whose summary line names their first records: those counted
// only there, and those a user looks up person by person.
constexpr Problem kNamedInSummary[] = {Problem::PlaceWithoutDate, Problem::JulianDate, Problem::NoBirthFamily,
                                       Problem::PedigreeLoop};

// The summary's counts stand right-aligned in so many columns.
constexpr std::size_t kCountWidth = 7;

// The command line as understood. The files keep their order, which alone tells the GEDCOM file
// (first) from the directory (second); unknown stays empty unless an option was not recognised.
struct Arguments {
  bool help = false;
  bool version = false;
  Overwrite overwrite = Overwrite::Refuse;
  Trailer trailer = Trailer::Warn;
  bool acceptCutShort = false;
  std::vector<std::string> files;
  std::string unknown;
};

// Collects without judging: runImportCommand decides what is an error. Options may stand before,
// between or after the files, and repeating one changes nothing. Of several unknown options the
// last is kept. A file name that begins with a dash has to be given with a path, as in ./-x.ged.
Arguments parse(const std::vector<std::string>& arguments) {
  Arguments parsed;
  for (const std::string& a : arguments) {
    if (a == "--help" || a == "-h") {
      parsed.help = true;
    } else if (a == "--version") {
      parsed.version = true;
    } else if (a == "--force") {
      parsed.overwrite = Overwrite::Replace;
    } else if (a == "--accept-cut-short") {
      parsed.acceptCutShort = true;
    } else if (a == "--strict") {
      parsed.trailer = Trailer::Require;
    } else if (a.size() > 1 && a.front() == '-') {
      parsed.unknown = a;
    } else {
      // A lone "-" also ends up here, as an ordinary name, because the test for options asks for
      // more than one character.
      parsed.files.push_back(a);
    }
  }
  return parsed;
}

// The notices kept, one to a line, then a line for each kind of problem that occurred more often
// than kNoticesKept.
void printNotices(const ImportResult& result, std::ostream& out) {
  for (const Notice& n : result.notices) {
    out << "line " << n.line;
    if (!n.record.empty()) out << ", " << n.record;
    out << ": " << n.detail << "\n";
  }
  for (std::size_t i = 0; i < kProblemCount; ++i) {
    // This test also keeps the subtraction below from wrapping around. Kinds that are only counted
    // have no notices to be missing, so they get no such line.
    if (result.problemCounts[i] <= kNoticesKept || isCountedOnly(static_cast<Problem>(i))) continue;
    std::size_t more = result.problemCounts[i] - kNoticesKept;
    out << "... and " << more << (more == 1 ? " more notice" : " more notices") << " not shown, of "
        << problemSummary(static_cast<Problem>(i), result.problemCounts[i]) << "\n";
  }
}

// With the records @I2@ and @I5@ and a count of 2 this gives ": @I2@, @I5@"; a count of 3 adds "
// ..." for the one not named. Without records it is empty, and the summary line ends after its
// text.
std::string firstRecords(const ImportResult& result, std::size_t problem) {
  const std::vector<std::string>& records = result.firstRecords[problem];
  std::string named;
  for (const std::string& record : records) named += (named.empty() ? ": " : ", ") + record;
  if (!named.empty() && result.problemCounts[problem] > records.size()) named += " ...";
  return named;
}

// Zero takes the plural, as in "0 families".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The warning that the file may have been cut short, given before anything
// is written.
void warnOfMissingTrailer(const ImportResult& result, std::ostream& out) {
  // Lines are counted from 1, so 0 is free to mean that there is nothing to warn about.
  if (result.endsWithoutTrailerAt == 0) return;
  out << "Warning: the file ends at line " << result.endsWithoutTrailerAt
      << " without 0 TRLR; it may have been cut short.\n";
}

// Where the file's numbers are kept, the numbers it leaves out are empty
// record slots: how far the RINs and family numbers go.
void printKeptNumbers(const ImportResult& result, std::ostream& out) {
  // These counts include the empty slots, while result.individuals and result.families count only
  // what the file has. People @I2@ and @I5@ make 5 slots for 2 individuals, hence "RINs 1 to 5";
  // where both counts agree there are no gaps to explain.
  std::size_t slots = result.database.personCount();
  std::size_t familySlots = result.database.familyCount();
  std::vector<std::string> ranges;
  if (slots > result.individuals) ranges.push_back("RINs 1 to " + std::to_string(slots));
  if (familySlots > result.families) ranges.push_back("family numbers 1 to " + std::to_string(familySlots));
  if (ranges.empty()) return;
  out << "The file's numbers are kept: " << ranges.front();
  if (ranges.size() > 1) out << " and " << ranges.back();
  out << ", those it leaves out as empty record slots.\n";
}

void printSummary(const ImportResult& result, const Replacement& replacement, const std::string& directory,
                  std::ostream& out) {
  out << "Wrote " << counted(result.individuals, "individual", "individuals") << ", "
      << counted(result.families, "family", "families") << " and "
      << counted(result.database.nameTextCount(), "different name or place", "different names and places") << " to "
      << directory << " (characters read as " << result.charset << ").\n";
  printKeptNumbers(result, out);
  if (replacement.replacedDatabase) out << "They replace the PAF files that " << directory << " held before.\n";
  if (!replacement.removedIndex.empty())
    out << "Removed the index " << replacement.removedIndex
        << ", which numbered the people of the database replaced.\n";
  bool any = false;
  for (std::size_t count : result.problemCounts) any |= count > 0;
  if (!any) {
    out << "Everything was carried over.\n";
    return;
  }
  out << "Not carried over as the file has it:\n";
  for (std::size_t i = 0; i < kProblemCount; ++i) {
    if (result.problemCounts[i] == 0) continue;
    auto problem = static_cast<Problem>(i);
    std::size_t digits = std::to_string(result.problemCounts[i]).size();
    // A count of 1 gets six blanks. A count of more than seven digits gets none: the subtraction
    // is unsigned and would otherwise ask for a huge string.
    out << std::string(digits < kCountWidth ? kCountWidth - digits : 0, ' ')
        << problemSummary(problem, result.problemCounts[i]);
    for (Problem named : kNamedInSummary) {
      if (named == problem) out << firstRecords(result, i);
    }
    out << "\n";
  }
}

// Why the file cannot be read as a GEDCOM file, or nothing.
std::string unreadable(const std::string& file) {
  struct stat status {};
  // stat follows symbolic links, so a link to a regular file is accepted. Pipes and devices are
  // turned away before the file is opened, since opening a pipe can wait for a writer.
  if (::stat(file.c_str(), &status) != 0) return "cannot read " + file + ": " + std::strerror(errno);
  if (S_ISDIR(status.st_mode)) return file + " is a directory, not a GEDCOM file";
  if (!S_ISREG(status.st_mode)) return file + " is not a regular file";
  return {};
}

int import(const std::string& file, const std::string& directory, const Arguments& arguments, Disk& disk,
           std::ostream& out, std::ostream& err) {
  // Its message says that nothing was written, so it may be used only where the replacement has
  // changed nothing.
  auto refuse = [&](const std::string& why) {
    err << "trevol-import: " << why << "; nothing was written\n";
    return 1;
  };
  if (std::string why = unreadable(file); !why.empty()) return refuse(why);
  std::ifstream in(file, std::ios::binary);
  if (!in) return refuse("cannot read " + file + ": " + std::strerror(errno));
  // A directory that is there is taken before the GEDCOM is read, so that
  // another run's lock is said at once; one that is not is made only for
  // a GEDCOM that was read.
  ImportTarget target(disk, directory);
  // Taking the directory may first recover what an earlier import left there. That is reported at
  // once, so it is said even if this run is then refused.
  auto take = [&target, &out] {
    if (std::string recovered = target.take(); !recovered.empty()) out << recovered << "\n";
  };
  try {
    bool existed = target.exists();
    if (existed) take();
    ImportResult result;
    // Caught here and not below, so that the message begins with the file's name. It also returns
    // before a missing directory is made.
    try {
      result = importGedcom(in, arguments.trailer);
    } catch (const ImportRefused& refused) {
      return refuse(file + ": " + refused.what());
    }
    // A stream that fails partway can look to a reader like one that ended, so this is asked
    // before what was read is put to use.
    if (in.bad()) return refuse("cannot read " + file + " to its end");
    writer::PafFileContents contents = result.database.contents();
    if (!existed) take();
    // Asked once the directory is taken and before anything is replaced. A directory without PAF
    // files gets the import with a warning only.
    if (result.endsWithoutTrailerAt != 0 && !arguments.acceptCutShort && target.holdsPafFiles())
      return refuse(file + " ends at line " + std::to_string(result.endsWithoutTrailerAt) +
                    " without 0 TRLR and may have been cut short, so it does not replace the PAF files of " +
                    directory + " (give --accept-cut-short with --force to replace them with it all the same)");
    warnOfMissingTrailer(result, out);
    // Everything after this is printed only if the replacement did not throw, so a failed run
    // gives no summary of a database that is not there.
    Replacement replacement = target.replace(contents, arguments.overwrite);
    printNotices(result, out);
    printSummary(result, replacement, directory, out);
    // By now the new database is in place, so a failed cleanup is a warning and the status stays
    // 0.
    if (!replacement.cleanupFailure.empty()) err << "trevol-import: warning: " << replacement.cleanupFailure << "\n";
  } catch (const ImportRefused& refused) {
    return refuse(refused.what());
  } catch (const WriteFailed& failed) {
    // The exception's own text says what the directory holds now; adding "nothing was written"
    // could contradict it.
    err << "trevol-import: " << failed.what() << "\n";
    return 1;
  } catch (const std::system_error& failed) {
    // Before the replacement began: opening or recovering the directory (a recovery cut short is taken up again by the
    // next run).
    err << "trevol-import: " << failed.what() << "; the PAF files of " << directory << " were not replaced\n";
    return 1;
  }
  return 0;
}

}  // namespace

int runImportCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  return runImportCommand(arguments, out, err, posixDisk());
}

// Help wins over version, and both win over mistakes: "--help --bogus" prints the usage to out and
// returns 0.
int runImportCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, Disk& disk) {
  Arguments parsed = parse(arguments);
  if (parsed.help) {
    out << kUsage;
    return 0;
  }
  if (parsed.version) {
    out << "trevol-import " << TREVOL_VERSION << "\n";
    return 0;
  }
  // A wrong number of files gets the usage text alone; an unknown option is named first.
  if (!parsed.unknown.empty() || parsed.files.size() != 2) {
    if (!parsed.unknown.empty()) err << "trevol-import: unknown option " << parsed.unknown << "\n";
    err << kUsage;
    return 2;
  }
  return import(parsed.files[0], parsed.files[1], parsed, disk, out, err);
}

}  // namespace trevol::gedcom
