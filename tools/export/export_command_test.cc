// The command as a user meets it: arguments, exit statuses, where the
// GEDCOM goes, the people of a RIN list or focus file, and the refusals
// (an import in progress, a missing database, the PAF files as output),
// while a running TREVOL's lock does not stop it.

#include "tools/export/export_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory_lock.h"
#include "testing/temp_dir.h"
#include "tools/export/rin_selection.h"
#include "writer/paf_writer.h"

namespace trevol::gedcom_export {
namespace {

using ::trevol::testing::TempDir;

// What one run of the command left behind: its exit status and the full text of both streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Calls the command in this process with string streams. `terminal` is what the command is told
// about its standard output, so the refusal can be tried without a real terminal.
Outcome run(const std::vector<std::string>& arguments, bool terminal = false) {
  std::ostringstream out;
  std::ostringstream err;
  int status = runExportCommand(arguments, out, terminal, err);
  return {status, out.str(), err.str()};
}

// Gives each test a fresh database of four people and one family in paf_, and an empty work_ for
// lists and outputs, so that a listing of work_ shows just what the test and the export made.
class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    writer::PafDatabase db;
    // The people get RINs in the order they are added: Ann 1, Bert 2, Carl 3, Dora 4. The calls
    // below and the expected @I...@ records rely on that order.
    for (const char* name : {"Ann", "Bert", "Carl", "Dora"}) {
      writer::Person p;
      p.surname = "Smith";
      p.given[0] = name;
      p.sex = name[0] == 'A' || name[0] == 'D' ? 'F' : 'M';
      db.addPerson(p);
    }
    // The husband comes first: Bert (2) and Ann (1) form family F1, and Carl and Dora become its
    // children.
    Link family = db.marry(2, 1);
    db.setParents(3, family);
    db.setParents(4, family);
    db.write(paf_.path());
  }

  // Puts the database directory in front of the options. The vector is taken by value, so the
  // insertion changes a copy of the caller's arguments.
  std::vector<std::string> withDirectory(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), paf_.path());
    return arguments;
  }

  // The database being exported; tests that add an index or a journal put it here.
  TempDir paf_;
  // Lists, focus files and outputs, kept apart from the database so that a stray file is noticed.
  TempDir work_;
};

TEST_F(ExportCommand, HelpVersionAndArgumentsItDoesNotUnderstand) {
  // Run as if on a terminal, because help must be shown there although a GEDCOM is refused.
  Outcome help = run({"--help"}, true);
  EXPECT_EQ(help.status, kExported);
  // rfind with position 0 can match only at the start, so this checks how the text begins.
  EXPECT_EQ(help.out.rfind("Usage: trevol-export DIR [-o FILE.ged] [--rins LIST | --focus FILE]\n", 0), 0u);
  EXPECT_EQ(run({"--version"}).out, "trevol-export " TREVOL_VERSION "\n");
  // In order: no directory, an unknown option, two directories, -o and --rins without their value,
  // and both selections at once.
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"--bogus", paf_.path()},
      {paf_.path(), paf_.path()},
      {paf_.path(), "-o"},
      {paf_.path(), "--rins"},
      {paf_.path(), "--rins", "a", "--focus", "b"},
  };
  // Standard output stays empty, so that a program reading the pipe is not handed the usage text
  // as data.
  for (const auto& arguments : wrong) {
    Outcome r = run(arguments);
    EXPECT_EQ(r.status, kUsageError) << ::testing::PrintToString(arguments);
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(ExportCommand, StandardOutputThatIsATerminalIsRefused) {
  Outcome r = run({paf_.path()}, true);
  // The status is that of a usage error and not of a failed export, as the user has to change the
  // command line.
  EXPECT_EQ(r.status, kUsageError);
  EXPECT_NE(r.err.find("standard output is a terminal"), std::string::npos);
  EXPECT_EQ(r.out, "");
}

TEST_F(ExportCommand, WritesToStandardOutputWithTheSummaryOnStandardError) {
  Outcome r = run({paf_.path()});
  EXPECT_EQ(r.status, kExported);
  EXPECT_EQ(r.out.rfind("0 HEAD\n", 0), 0u);
  EXPECT_TRUE(r.out.ends_with("0 TRLR\n"));
  // The whole of standard error is compared, so a notice about this database, which holds nothing
  // doubtful, would fail here.
  EXPECT_EQ(r.err, "Exported 4 individuals and 1 family of " + paf_.path() +
                       " to standard output.\nEverything was carried over.\n");
}

// -o - is standard output, as no -o is, and makes no file named "-".
TEST_F(ExportCommand, OutputDashIsStandardOutput) {
  // A file wrongly made under the name "-" would land in the current directory, so the runs are
  // made from work_, where the last check looks for it. The old directory is restored before the
  // checks.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(work_.path());
  Outcome dash = run(withDirectory({"-o", "-"}));
  Outcome terminal = run(withDirectory({"-o", "-"}), true);
  std::filesystem::current_path(before);
  EXPECT_EQ(dash.status, kExported) << dash.err;
  // Compared byte for byte with a run without -o, so two exports of one database must not differ.
  EXPECT_EQ(dash.out, run({paf_.path()}).out);
  EXPECT_EQ(dash.err, "Exported 4 individuals and 1 family of " + paf_.path() +
                          " to standard output.\nEverything was carried over.\n");
  EXPECT_EQ(terminal.status, kUsageError);
  EXPECT_NE(terminal.err.find("standard output is a terminal"), std::string::npos);
  EXPECT_FALSE(work_.exists("-"));
}

TEST_F(ExportCommand, StandardOutputThatCannotBeWrittenIsAFailure) {
  std::ostringstream out;
  // The stream is broken before the run, so its insertions do nothing and the failure shows only
  // when the command looks at the stream's state.
  out.setstate(std::ios::badbit);
  std::ostringstream err;
  EXPECT_EQ(runExportCommand({paf_.path()}, out, false, err), kNotExported);
  // The message stands alone: no summary may claim an export that did not arrive.
  EXPECT_EQ(err.str(), "trevol-export: cannot write the GEDCOM to standard output\n");
}

TEST_F(ExportCommand, TheNamedFileIsReplacedOnlyWhenComplete) {
  std::string ged = work_.file("out.ged");
  // An older file with permissions of its own has to be there first, to show that its content is
  // replaced while its mode is kept.
  work_.write("out.ged", "an older file");
  ::chmod(ged.c_str(), 0640);
  Outcome r = run(withDirectory({"-o", ged}));
  EXPECT_EQ(r.status, kExported) << r.err;
  EXPECT_EQ(r.out, "");
  std::string written = work_.read("out.ged");
  EXPECT_EQ(written.rfind("0 HEAD\n", 0), 0u);
  EXPECT_TRUE(written.ends_with("0 TRLR\n"));
  struct stat status {};
  ::stat(ged.c_str(), &status);
  // The mask leaves out the file type, which st_mode holds as well.
  EXPECT_EQ(status.st_mode & 0777, 0640u) << "the file keeps its permissions";
  std::vector<std::string> names;
  // The new file is written beside its final name, so a leftover would show in this listing.
  for (const auto& entry : std::filesystem::directory_iterator(work_.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"out.ged"}) << "no temporary file is left";

  // An output whose directory is missing, or is a file, is said of that
  // directory.
  for (const std::string& directory : {work_.file("missing"), work_.file("out.ged")}) {
    // The second directory is the regular file written above, so the output is named as if it lay
    // inside out.ged.
    Outcome failed = run(withDirectory({"-o", directory + "/out.ged"}));
    EXPECT_EQ(failed.status, kNotExported);
    EXPECT_EQ(failed.err, "trevol-export: the directory " + directory + " of " + directory +
                              "/out.ged does not exist; nothing was exported\n");
  }
}

TEST_F(ExportCommand, NeverWritesOverAPafFile) {
  std::string before = paf_.read("indiv2.dat");
  std::filesystem::create_symlink(paf_.file("name2.dat"), work_.file("link.ged"));
  // The same refusal for a file's own name, a name that differs in case, and a link from another
  // directory with a harmless name.
  for (const std::string& output : {paf_.file("indiv2.dat"), paf_.file("MARR2.DAT"), work_.file("link.ged")}) {
    Outcome r = run(withDirectory({"-o", output}));
    EXPECT_EQ(r.status, kNotExported) << output;
    EXPECT_NE(r.err.find("is a file of the PAF database itself"), std::string::npos) << r.err;
  }
  EXPECT_EQ(paf_.read("indiv2.dat"), before);
  // Where the file system ignores case, MARR2.DAT is the PAF file itself and does exist. The check
  // is therefore that it holds no GEDCOM, not that it is absent.
  EXPECT_FALSE(paf_.exists("MARR2.DAT") && paf_.read("MARR2.DAT").starts_with("0 HEAD"));
}

TEST_F(ExportCommand, AnImportInProgressStopsItWhileTrevolsLockDoesNot) {
  DirectoryLock trevol;
  // The lock stays held until the end of the test, so the refusal below comes from the journal
  // alone: the run just after this one succeeds with the same lock.
  ASSERT_EQ(trevol.tryAcquire(paf_.path()), DirectoryLock::Result::Held);
  Outcome locked = run({paf_.path()});
  EXPECT_EQ(locked.status, kExported) << locked.err;

  paf_.write(".trevol-import-journal", "0123456789abcdef\n");
  std::string ged = work_.file("out.ged");
  Outcome r = run(withDirectory({"-o", ged}));
  EXPECT_EQ(r.status, kNotExported);
  EXPECT_NE(r.err.find("an import into it is replacing its PAF files, or was stopped before it was done"),
            std::string::npos)
      << r.err;
  // The refusal comes before the output is opened, so not even an empty file is left.
  EXPECT_FALSE(std::filesystem::exists(ged));
  EXPECT_EQ(run({paf_.path()}).out, "");
}

TEST_F(ExportCommand, MissingDatabasesAreRefused) {
  TempDir empty;
  // A path that does not exist, a path that is a file, and a directory without PAF files; each has
  // its own message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {work_.file("nowhere"), "cannot read"},
      {paf_.file("indiv2.dat"), "is not a directory"},
      {empty.path(), "indiv2.dat: No such file"},
  };
  for (const auto& [directory, message] : cases) {
    Outcome r = run({directory});
    EXPECT_EQ(r.status, kNotExported) << directory;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // With indiv2.dat present but of zero length, the message has to change from a missing file to
  // an empty database.
  empty.write("indiv2.dat", "");
  EXPECT_NE(run({empty.path()}).err.find("is empty: it holds no database"), std::string::npos);
}

TEST_F(ExportCommand, TheListsChartsSave) {
  // As a chart saves it: one RIN on a line, blanks around it, and CR LF at the end.
  work_.write("AHNLST00.DAT", " 3 \r\n 2 \r\n 1 \r\n");
  // Starts as zero bytes of the full length, so no one is chosen; then the name is filled with
  // blanks.
  std::string focus(kFocusFileLength, '\0');
  focus.replace(0, kFocusNameLength, std::string(kFocusNameLength, ' '));
  // The chosen people are bits that follow the name. In the first byte, bit 4 (0x10) is RIN 4,
  // Dora.
  focus[kFocusNameLength] = static_cast<char>(1u << 4);  // RIN 4
  work_.write("IFOCUS00.DAT", focus);
  Outcome list = run(withDirectory({"--rins", work_.file("AHNLST00.DAT")}));
  EXPECT_EQ(list.status, kExported) << list.err;
  EXPECT_NE(list.out.find("0 @I3@ INDI"), std::string::npos);
  // RIN 4 is not in the list and gets no record, although her parents and brother are exported.
  EXPECT_EQ(list.out.find("0 @I4@ INDI"), std::string::npos);
  EXPECT_NE(list.err.find("Exported 3 individuals and 1 family"), std::string::npos);
  Outcome focused = run(withDirectory({"--focus", work_.file("IFOCUS00.DAT")}));
  EXPECT_EQ(focused.status, kExported) << focused.err;
  // Dora alone is chosen, so her parents' family is written with her as its one member: no HUSB,
  // no WIFE and no CHIL for Carl. The @U1@ record right after the CHIL line proves that nothing
  // else stands in the family.
  EXPECT_NE(focused.out.find("0 @F1@ FAM\n1 CHIL @I4@\n0 @U1@"), std::string::npos) << focused.out;

  work_.write("bad.dat", " 3 \r\nthree\r\n");
  Outcome bad = run(withDirectory({"--rins", work_.file("bad.dat")}));
  EXPECT_EQ(bad.status, kNotExported);
  EXPECT_NE(bad.err.find("bad.dat line 2: 'three' is not a RIN"), std::string::npos) << bad.err;
  // The list is 15 bytes long, three lines of 5, and is refused by its length.
  Outcome notFocus = run(withDirectory({"--focus", work_.file("AHNLST00.DAT")}));
  EXPECT_EQ(notFocus.status, kNotExported);
  EXPECT_NE(notFocus.err.find("not the 8233 bytes of a focus file"), std::string::npos) << notFocus.err;
}

// A file that is no RIN list, such as a chart file with a laser printer's
// sequences at its head, is quoted with every byte that is no printable
// ASCII as "\xNN", so that nothing of it acts on the terminal.
TEST_F(ExportCommand, ALineThatIsNoRinIsQuotedWithoutItsControlBytes) {
  // The second line is cut to its first 20 bytes before quoting: 16 up to the T, then the escape
  // byte and "&a5". In the third, a number followed by a stray byte is refused and not read as 12.
  // The fourth is a sequence that sets a terminal's title.
  const std::pair<std::string, std::string> cases[] = {
      {"three", "'three'"},
      {"\x1b(s0p12h0s0b499T\x1b&a5L  Title", "'\\x1b(s0p12h0s0b499T\\x1b&a5'"},
      {"12\x82", "'12\\x82'"},
      {"\x1b]0;x\x07", "'\\x1b]0;x\\x07'"},
  };
  for (const auto& [line, quoted] : cases) {
    SCOPED_TRACE(quoted);
    work_.write("bad.dat", line + "\r\n");
    Outcome bad = run(withDirectory({"--rins", work_.file("bad.dat")}));
    EXPECT_EQ(bad.status, kNotExported);
    // The whole message is compared, so an unquoted control byte anywhere in it would fail.
    EXPECT_EQ(bad.err, "trevol-export: " + work_.file("bad.dat") + " line 1: " + quoted +
                           " is not a RIN (1 to 65535): no RIN list; nothing was exported\n");
  }
}

// A directory is listed in no fixed order, so the names are sorted before they are compared with a
// list.
std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// What -o names decides how it is written: a regular file is replaced
// whole, a link's target is replaced (or created) and the link stays, a
// device is written in place and a failing write there is a failure.
struct TargetCase {
  // Shown with a failure, to tell which row of the table it came from.
  const char* name;
  // Makes what the output names in the work directory; the path given to -o.
  std::function<std::string(TempDir& work)> make;
  int status;
  // An empty text is found in any message, so a row that expects success checks nothing with it.
  const char* error;  // a part of the message on standard error, or ""
  // Checks what the work directory and the target hold afterwards.
  std::function<void(TempDir& work, const std::string& output)> check;
};

// Both ends are checked, since a GEDCOM cut short still begins correctly but lacks its trailer.
bool holdsGedcom(const std::string& text) { return text.starts_with("0 HEAD\n") && text.ends_with("0 TRLR\n"); }

// symlink_status looks at the link itself, so a link whose target is missing still counts as one.
bool isLink(const std::string& path) { return std::filesystem::is_symlink(std::filesystem::symlink_status(path)); }

TEST_F(ExportCommand, WhatTheOutputNamesDecidesHowItIsWritten) {
  const TargetCase cases[] = {
      {"a link to a file elsewhere",
       [](TempDir& work) {
         work.write("elsewhere.ged", "an older file");
         // A relative target counts from the link's own directory, not from the current one, so
         // the export has to resolve it that way to reach work/elsewhere.ged.
         std::filesystem::create_symlink("elsewhere.ged", work.file("link.ged"));
         return work.file("link.ged");
       },
       kExported, "",
       [](TempDir& work, const std::string& output) {
         EXPECT_TRUE(isLink(output));
         EXPECT_TRUE(holdsGedcom(work.read("elsewhere.ged")));
         // Exactly the two names: no temporary file is left, and the link was not replaced by a
         // regular file.
         EXPECT_EQ(entriesOf(work.path()), (std::vector<std::string>{"elsewhere.ged", "link.ged"}));
       }},
      {"a dangling link",
       [](TempDir& work) {
         // The directory exists but new.ged does not, so the export has to create the file where
         // the link points.
         std::filesystem::create_directory(work.file("sub"));
         std::filesystem::create_symlink("sub/new.ged", work.file("link.ged"));
         return work.file("link.ged");
       },
       kExported, "",
       [](TempDir& work, const std::string& output) {
         EXPECT_TRUE(isLink(output));
         EXPECT_TRUE(holdsGedcom(work.read("sub/new.ged")));
         EXPECT_EQ(entriesOf(work.file("sub")), std::vector<std::string>{"new.ged"});
       }},
      {"a chain of links that never ends",
       [](TempDir& work) {
         // Each link points to the other, so following them has no end and the system reports an
         // error.
         std::filesystem::create_symlink("b.ged", work.file("a.ged"));
         std::filesystem::create_symlink("a.ged", work.file("b.ged"));
         return work.file("a.ged");
       },
       kNotExported, "Too many levels of symbolic links",
       [](TempDir& work, const std::string&) {
         EXPECT_EQ(entriesOf(work.path()), (std::vector<std::string>{"a.ged", "b.ged"}));
       }},
      {"a FIFO with a reader",
       [](TempDir& work) {
         ::mkfifo(work.file("fifo").c_str(), 0600);
         return work.file("fifo");
       },
       kExported, "",
       [](TempDir& work, const std::string& output) {
         struct stat status {};
         ::lstat(output.c_str(), &status);
         // lstat looks at the name itself; had a finished file been renamed over it, the type
         // would now be a regular file.
         EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO stays a FIFO";
         EXPECT_EQ(entriesOf(work.path()), std::vector<std::string>{"fifo"});
       }},
      {"the null device", [](TempDir&) { return std::string("/dev/null"); }, kExported, "",
       [](TempDir&, const std::string& output) {
         struct stat status {};
         ::lstat(output.c_str(), &status);
         EXPECT_TRUE(S_ISCHR(status.st_mode));
       }},
      {"a device that is always full", [](TempDir&) { return std::string("/dev/full"); }, kNotExported,
       "cannot write /dev/full: No space left on device",
       [](TempDir&, const std::string& output) {
         // The write fails, yet the device node has to be there still: it must not be replaced or
         // removed.
         struct stat status {};
         ::lstat(output.c_str(), &status);
         EXPECT_TRUE(S_ISCHR(status.st_mode));
       }},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, as the checks compare complete listings.
    TempDir work;
    std::string output = c.make(work);
    // Not every system has /dev/full; where a device is missing, its case is passed over.
    if (output.starts_with("/dev/") && !std::filesystem::exists(output)) continue;
    std::string fromFifo;
    std::thread reader;
    struct stat status {};
    // Tests for a FIFO without following links, so the link cases start no reader.
    if (::lstat(output.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
      // Opening a FIFO for writing waits until someone opens it for reading, and the other way
      // round. The reader therefore needs a thread of its own, started before the export.
      reader = std::thread([&] {
        std::ifstream in(output, std::ios::binary);
        fromFifo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      });
    }
    Outcome r = run(withDirectory({"-o", output}));
    if (reader.joinable()) {
      // fromFifo is filled by the other thread and may be read only after the join.
      reader.join();
      EXPECT_TRUE(holdsGedcom(fromFifo)) << "the reader got the whole GEDCOM";
    }
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    if (output.starts_with("/dev/")) {
      // Bytes may have reached the device before the error, so the message must not claim
      // otherwise.
      EXPECT_EQ(r.err.find("was not changed"), std::string::npos) << "a device written in place is changed";
    }
    c.check(work, output);
  }
}

// A name that reaches a pipe only through links the system makes
// (/dev/stdout, /proc/self/fd/N) is written in place, as the pipe it is.
TEST_F(ExportCommand, APipeReachedThroughTheSystemsLinksIsWrittenInPlace) {
  if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc/self/fd to name a pipe by";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  // Names the pipe's write end through a link that the system provides. Nothing reads until the
  // run is over, so the GEDCOM has to fit into the pipe's buffer; four people do.
  Outcome r = run(withDirectory({"-o", "/proc/self/fd/" + std::to_string(fds[1])}));
  ::close(fds[1]);
  std::string got;
  char buffer[4096];
  // The test's own write end is closed by now, so read gives 0 after the last byte. If another
  // write end were still open, the non-blocking read would fail and end the loop instead of
  // waiting.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  EXPECT_EQ(r.status, kExported) << r.err;
  EXPECT_TRUE(holdsGedcom(got)) << got;
}

// The files the export reads, and those of the PAF directory that TREVOL
// and the import keep, are never its output, by any name.
TEST_F(ExportCommand, NeverWritesOverWhatItReadsNorTheIndexNorTheImportsJournal) {
  work_.write("AHNLST00.DAT", " 3 \r\n 2 \r\n 1 \r\n");
  // The same focus file as in the test of the charts' lists: blank name, RIN 4 chosen.
  std::string focus(kFocusFileLength, '\0');
  focus.replace(0, kFocusNameLength, std::string(kFocusNameLength, ' '));
  focus[kFocusNameLength] = static_cast<char>(1u << 4);
  work_.write("IFOCUS00.DAT", focus);
  // Gives the index a content that can be compared afterwards.
  paf_.write("trevol.idx", "an index");
  std::filesystem::create_symlink(work_.file("AHNLST00.DAT"), work_.file("list-link"));
  struct Refusal {
    std::vector<std::string> arguments;
    const char* what;
  };
  // The list and the focus file are recognised by their own names and the list also through a
  // link. TREVOL.IDX, where case matters, and the journal do not exist yet, so they can be
  // recognised only by name within the PAF directory.
  const Refusal refusals[] = {
      {{"--rins", work_.file("AHNLST00.DAT"), "-o", work_.file("AHNLST00.DAT")}, "the RIN list being read"},
      {{"--rins", work_.file("AHNLST00.DAT"), "-o", work_.file("list-link")}, "the RIN list being read"},
      {{"--focus", work_.file("IFOCUS00.DAT"), "-o", work_.file("IFOCUS00.DAT")}, "the focus file being read"},
      {{"-o", paf_.file("trevol.idx")}, "the index trevol.idx of the PAF directory"},
      {{"-o", paf_.file("TREVOL.IDX")}, "the index trevol.idx of the PAF directory"},
      {{"-o", paf_.file(".trevol-import-journal")}, "the journal of an import into the PAF directory"},
  };
  for (const Refusal& refusal : refusals) {
    // The output is the last argument in every row, which makes it a fitting label.
    SCOPED_TRACE(refusal.arguments.back());
    Outcome r = run(withDirectory(refusal.arguments));
    EXPECT_EQ(r.status, kNotExported);
    EXPECT_NE(r.err.find(std::string(" is ") + refusal.what + "; it is never written"), std::string::npos) << r.err;
  }
  // The message alone would not show that the files were left as they were, so their contents are
  // compared too.
  EXPECT_EQ(work_.read("AHNLST00.DAT"), " 3 \r\n 2 \r\n 1 \r\n");
  EXPECT_EQ(work_.read("IFOCUS00.DAT"), focus);
  EXPECT_EQ(paf_.read("trevol.idx"), "an index");
  // The refused name must not have been created either: a journal there would stop later exports.
  EXPECT_FALSE(paf_.exists(".trevol-import-journal"));
  EXPECT_TRUE(isLink(work_.file("list-link")));
}

// The notices and the summary of a list's people: only what concerns them,
// each count followed by one blank.
TEST_F(ExportCommand, AListsSummaryCountsOnlyItsOwnNotices) {
  // The husband (RIN 1) marries twice, which gives F1 with RIN 2 and F2 with RIN 3. His own family
  // stays F1, so F2 is the doubtful one.
  writer::PafDatabase db;
  Rin husband = db.addPerson(writer::Person{.surname = "Doe", .sex = 'M'});
  Rin first = db.addPerson(writer::Person{.surname = "Roe", .sex = 'F'});
  Rin second = db.addPerson(writer::Person{.surname = "Poe", .sex = 'F'});
  // RIN 4 has a number as surname, a second kind of doubt that belongs to someone outside the
  // list.
  db.addPerson(writer::Person{.surname = "12", .sex = 'M'});
  db.marry(husband, first);
  db.marry(husband, second);
  TempDir paf;
  db.write(paf.path());
  // RIN 3 is the second wife, so the list brings in F2 but not F1.
  work_.write("DECLST00.DAT", " 3 \r\n");
  Outcome list = run({paf.path(), "--rins", work_.file("DECLST00.DAT")});
  EXPECT_EQ(list.status, kExported) << list.err;
  // F2 is exported for its wife, so its notice is printed although the husband it names is not in
  // the list. The doubt about RIN 4 must not appear. The count is padded to seven places: six
  // blanks and the 1.
  EXPECT_EQ(list.err,
            "F2: names I1 as husband, whose own family is F1\n"
            "Exported 1 individual and 1 family of " +
                paf.path() +
                " to standard output.\n"
                "Doubtful or not carried over as it stands:\n"
                "      1 family naming a spouse whose own family is another: a further marriage, or a "
                "wrong link (exported as the files hold it)\n");
  // Without a list the doubt about RIN 4 is reported, which shows that the list had kept it out
  // above.
  Outcome whole = run({paf.path()});
  EXPECT_NE(whole.err.find("\n      1 text that is a number alone, which the charts show as nothing (left out)\n"),
            std::string::npos)
      << whole.err;
}

}  // namespace
}  // namespace trevol::gedcom_export
