/*
 * Turns the argument strings into an Arguments value, settles help, version and usage errors, and
 * hands what remains to exportDatabase, which reads the selection, opens the database, writes the
 * GEDCOM and then reports on it. Failures below it arrive as exceptions and become one message and
 * an exit status there. The GEDCOM goes to one stream and the notices, summary and refusals to
 * another, so a program reading a pipe gets no report mixed into its data. The database has to be
 * open before the output name is checked, and the name checked before the output is opened.
 */
#include "tools/export/export_command.h"

#include <iomanip>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/paf_file_names.h"
#include "platform/file_name_case.h"
#include "platform/file_replacement.h"
#include "tools/export/database_snapshot.h"
#include "tools/export/gedcom_export.h"
#include "tools/export/output_file.h"
#include "tools/export/rin_selection.h"

namespace trevol::gedcom_export {
namespace {

// Goes to `out` for --help and to `err` after a usage error. parse() matches the option names
// separately, so a change there needs the same change here.
constexpr std::string_view kUsage =
    R"(Usage: trevol-export DIR [-o FILE.ged] [--rins LIST | --focus FILE]
       trevol-export --help | --version

Writes the PAF 2 database of the directory DIR (indiv2.dat, marr2.dat,
name2.dat) as a GEDCOM 5.5.1 file in UTF-8, for any genealogy program: to
FILE.ged, or to standard output when it is not a terminal. The PAF files
are only read.

  -o, --output FILE.ged
                 the file to write; it is written beside its name and put
                 in place when complete, replacing a file of that name;
                 - is standard output
  --rins LIST    only the people of a RIN list a chart saved (AHNLST00.DAT,
                 DECLST00.DAT ...), and their families
  --focus FILE   only the people of a focus file a chart saved (IFOCUS00.DAT)
  -h, --help     show this text
  --version      show the program's version

Each individual is @I<RIN>@ and each family @F<family number>@, so the RINs
a chart printed find the same people. Names, sex, birth, christening, death
and burial with date and place, own families, parents' families and
marriages are written; characters go from code page 437 to UTF-8. What the
files hold that is doubtful (links past the end of a file, record slots
that hold no person, pedigree loops ...) is reported on standard error and
counted at the end. An import in progress into DIR stops the export; a
running TREVOL does not.
)";

// When `wrong` is set, or help or version is asked for, `directory` may still be empty and is not
// to be used.
struct Arguments {
  bool help = false;
  bool version = false;
  std::string directory;
  // Empty for standard output.
  std::string output;
  // With this and focusFile both empty, the whole database is exported.
  std::string rinList;
  std::string focusFile;
  std::string wrong;  // what is wrong with the arguments, if anything
};

// Goes through the arguments once, from left to right, options and directory in any order.
// Mistakes are put in `wrong` instead of being thrown, and runExportCommand prints them with the
// usage text.
Arguments parse(const std::vector<std::string>& arguments) {
  Arguments parsed;
  std::vector<std::string> directories;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Takes the argument after the option as its value, whatever it looks like, and moves `i` past
    // it so that the loop does not read it again as a directory. This is how "-o -" gets through
    // without "-" being taken for an option or a directory.
    auto value = [&](std::string& into) {
      if (i + 1 >= arguments.size()) {
        parsed.wrong = a + " needs a file name";
        return;
      }
      into = arguments[++i];
    };
    if (a == "--help" || a == "-h") {
      parsed.help = true;
    } else if (a == "--version") {
      parsed.version = true;
    } else if (a == "-o" || a == "--output") {
      value(parsed.output);
    } else if (a == "--rins") {
      value(parsed.rinList);
    } else if (a == "--focus") {
      value(parsed.focusFile);
    } else if (a.size() > 1 && a.front() == '-') {
      // A lone "-" does not come here, having one character; outside an option's value it counts
      // as a directory name.
      parsed.wrong = "unknown option " + a;
    } else {
      directories.push_back(a);
    }
  }
  // Help and version need no directory, so they leave before the directories are counted.
  if (!parsed.wrong.empty() || parsed.help || parsed.version) return parsed;
  if (parsed.output == "-") parsed.output.clear();
  if (!parsed.rinList.empty() && !parsed.focusFile.empty()) parsed.wrong = "give --rins or --focus, not both";
  // Comes after the check of the two lists, so with both mistakes the message about the directory
  // replaces the other one.
  if (directories.size() != 1)
    parsed.wrong = directories.empty() ? "no PAF directory given" : "more than one PAF directory given";
  if (directories.size() == 1) parsed.directory = directories.front();
  return parsed;
}

// Whether the two paths name one file (links followed).
bool sameFile(const std::string& one, const std::string& other) {
  // A path that is empty or cannot be looked up equals nothing, so an output that does not exist
  // yet is no match here. Device and inode are compared together because an inode number is unique
  // only within its device.
  FileStatus a;
  FileStatus b;
  return !one.empty() && !other.empty() && posixDisk().stat(one, a) == 0 && posixDisk().stat(other, b) == 0 &&
         a.device == b.device && a.inode == b.inode;
}

// What the output names that the export must never write, as words for
// the refusal; empty when it is free to write. The database's own files
// are known by what they are, also through a link or another name; the
// index and the import's journal also by their names in the PAF
// directory, before they exist.
std::string protectedFileNamed(const Arguments& arguments, const DatabaseSnapshot& database) {
  const std::string& output = arguments.output;
  if (database.isDatabaseFile(output)) return "a file of the PAF database itself";
  if (sameFile(output, arguments.rinList)) return "the RIN list being read";
  if (sameFile(output, arguments.focusFile)) return "the focus file being read";
  std::string prefix = arguments.directory.ends_with(kDirectorySeparator) ? arguments.directory
                                                                          : arguments.directory + kDirectorySeparator;
  // The name is taken after following links, so that a link with a harmless name is judged by what
  // it points to. When the links cannot be followed, the output's own name is judged instead.
  std::string target;
  if (followLinks(posixDisk(), output, target) != 0) target = output;
  std::string directory = directoryPartOf(target);
  std::string name = target.substr(directory.size());
  // A bare name such as "x.ged" has no directory part and lies in the current directory, hence
  // ".".
  bool inPafDirectory = sameFile(directory.empty() ? "." : directory, prefix);
  if (sameFile(output, prefix + std::string(kIndexFileName)) ||
      (inPafDirectory && sameNameInAnyCase(name, kIndexFileName)))
    return "the index " + std::string(kIndexFileName) + " of the PAF directory";
  if (sameFile(output, prefix + gedcom::kImportJournal) ||
      (inPafDirectory && sameNameInAnyCase(name, gedcom::kImportJournal)))
    return "the journal of an import into the PAF directory";
  return {};
}

// Zero takes the plural: 0 families, 1 family, 2 families.
std::string counted(std::size_t count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// Prints the notices that were kept, then one line for each kind of doubt that had more. With
// kNoticesKept + 5 of a kind, that line says 5; a count at or below the limit is skipped, which
// also keeps the subtraction from going below zero.
void printNotices(const ExportReport& report, std::ostream& err) {
  for (const Notice& n : report.notices) err << n.record << ": " << n.detail << "\n";
  for (std::size_t i = 0; i < kDoubtCount; ++i) {
    if (report.counts[i] <= kNoticesKept) continue;
    err << "... and " << report.counts[i] - kNoticesKept
        << " more notices not shown of: " << doubtSummary(static_cast<Doubt>(i), report.counts[i]) << "\n";
  }
}

// Called once the GEDCOM is written out, since its first line states that the export was done.
void printSummary(const ExportReport& report, const std::string& directory, const std::string& destination,
                  std::ostream& err) {
  err << "Exported " << counted(report.individuals, "individual", "individuals") << " and "
      << counted(report.families, "family", "families") << " of " << directory << " to " << destination << ".\n";
  bool any = false;
  for (std::size_t count : report.counts) any |= count > 0;
  if (!any) {
    err << "Everything was carried over.\n";
    return;
  }
  err << "Doubtful or not carried over as it stands:\n";
  for (std::size_t i = 0; i < kDoubtCount; ++i) {
    if (report.counts[i] == 0) continue;
    // The width holds for the number alone, so the counts line up at the right and one blank
    // follows each.
    err << std::setw(7) << report.counts[i] << " " << doubtSummary(static_cast<Doubt>(i), report.counts[i]) << "\n";
  }
}

// Reads the selection first, so a bad list is refused before the database is opened.
int exportDatabase(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  // Prints the reason and gives back the failure status, so that a caller can refuse in a single
  // return statement.
  auto refuse = [&](const std::string& why) {
    err << "trevol-export: " << why << "\n";
    return kNotExported;
  };
  try {
    RinSelection selection;
    if (!arguments.rinList.empty()) selection = readRinList(arguments.rinList);
    if (!arguments.focusFile.empty()) selection = readFocusFile(arguments.focusFile);
    DatabaseSnapshot database(arguments.directory);
    if (arguments.output.empty()) {
      ExportReport report = writeGedcom(database.files(), selection, out, TREVOL_VERSION);
      // A write error can stay hidden while the last bytes are still buffered; flushing first
      // makes the test below see it.
      out.flush();
      if (!out) return refuse("cannot write the GEDCOM to standard output");
      printNotices(report, err);
      printSummary(report, arguments.directory, "standard output", err);
      return kExported;
    }
    // Has to stand before OutputFile is made, so that a protected file is refused before anything
    // is opened for output.
    if (std::string own = protectedFileNamed(arguments, database); !own.empty())
      return refuse(arguments.output + " is " + own + "; it is never written");
    OutputFile file(posixDisk(), arguments.output);
    ExportReport report = writeGedcom(database.files(), selection, file.stream(), TREVOL_VERSION);
    // The report waits for the commit, as a full disk may show only here. A target written in
    // place may already have received part of the GEDCOM, so the message says that the file was
    // not changed only for the other kind.
    if (std::string failed = file.commit(); !failed.empty())
      return refuse(file.writesInPlace() ? failed : failed + "; " + arguments.output + " was not changed");
    printNotices(report, err);
    printSummary(report, arguments.directory, arguments.output, err);
    return kExported;
  } catch (const SelectionUnreadable& unreadable) {
    return refuse(std::string(unreadable.what()) + "; nothing was exported");
  } catch (const ExportRefused& refused) {
    // This message already says why and what to do, so nothing is added to it.
    return refuse(refused.what());
  } catch (const OutputNotMade& notMade) {
    return refuse(std::string(notMade.what()) + "; nothing was exported");
  } catch (const Failure& failure) {
    return refuse("cannot read the PAF files of " + arguments.directory + " (" + failure.what() +
                  "); nothing was exported");
  } catch (const std::system_error& failed) {
    return refuse(std::string(failed.what()) + "; nothing was exported");
  }
}

}  // namespace

int runExportCommand(const std::vector<std::string>& arguments, std::ostream& out, bool outIsTerminal,
                     std::ostream& err) {
  Arguments parsed = parse(arguments);
  // Mistakes come before help: "--help --bogus" is a usage error, while "--help" alone succeeds.
  if (!parsed.wrong.empty()) {
    err << "trevol-export: " << parsed.wrong << "\n" << kUsage;
    return kUsageError;
  }
  if (parsed.help) {
    out << kUsage;
    return kExported;
  }
  if (parsed.version) {
    out << "trevol-export " << TREVOL_VERSION << "\n";
    return kExported;
  }
  // parse() has turned "-o -" into an empty output, so it is refused on a terminal just as a
  // missing -o is. Help and version have returned by now and may be shown there.
  if (parsed.output.empty() && outIsTerminal) {
    err << "trevol-export: standard output is a terminal: name a file with -o FILE.ged, or send "
           "the output on "
           "(> FILE.ged, | another program)\n";
    return kUsageError;
  }
  return exportDatabase(parsed, out, err);
}

}  // namespace trevol::gedcom_export
