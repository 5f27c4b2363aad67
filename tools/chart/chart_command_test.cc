// How trevol-chart ends when the chart cannot be made, what it leaves, and
// how it treats the PAF directory: read only, locked only while an output
// is renamed into it.

#include "tools/chart/chart_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "index/index_build_screen.h"
#include "platform/directory_lock.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/people.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace trevol::chart_command {
namespace {

using testing::person;

// Three generations: the base (RIN 3) and the parents; a stranger (RIN 4).
void writeFamily(const std::string& directory) {
  writer::PafDatabase db;
  Rin father = db.addPerson(person("MILLER", "John", 'M', 1900));
  Rin mother = db.addPerson(person("MILLER", "Ann", 'F', 1902));
  Link parents = db.marry(father, mother);
  Rin child = db.addPerson(person("MILLER", "Paul", 'M', 1930));
  db.setParents(child, parents);
  db.addPerson(person("STRANGER", "Sam", 'M', 1931));
  db.write(directory);
}

std::vector<std::string> names(const std::string& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) found.push_back(entry.path().filename());
  std::sort(found.begin(), found.end());
  return found;
}

class ChartCommandTest : public ::testing::Test {
 protected:
  // trevol-chart ignores SIGPIPE, as its main does: a printer command that
  // ends before it has read the chart is a failure that is reported, not
  // the end of the test program.
  ChartCommandTest() {
    writeFamily(paf_.path());
    ::setenv("TMPDIR", tmp_.path().c_str(), 1);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previousPipeAction_);
  }
  ~ChartCommandTest() override {
    ::sigaction(SIGPIPE, &previousPipeAction_, nullptr);
    ::unsetenv("TMPDIR");
  }

  int run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), paf_.path());
    out_.str("");
    err_.str("");
    return runChartCommand(arguments, out_, err_);
  }

  testing::TempDir paf_;
  testing::TempDir out_dir_;
  testing::TempDir tmp_;
  std::ostringstream out_;
  std::ostringstream err_;
  struct sigaction previousPipeAction_ {};
};

// Every failure is status 1 with one line; no output stays under its name
// or a temporary one, and nothing is left in TMPDIR or the PAF directory.
TEST_F(ChartCommandTest, AFailedChartIsStatusOneWithOneLineAndLeavesNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const std::string chart = out_dir_.file("chart.dat");
  const std::string list = out_dir_.file("list.dat");
  const Case cases[] = {
      {{"ahnentafel", "--base", "9", "--file", chart}, "RIN 9 is no person of " + paf_.path()},
      {{"descendant", "--ancestor", "4", "--descendant", "3", "--file", chart, "--list", "text", list},
       "RIN 4 is not an ancestor of RIN 3 within 20 generations (--generations takes up to 53)"},
      {{"descendant", "--ancestor", "1", "--descendant", "3", "--line", "2", "--file", chart},
       "RIN 1 is an ancestor of RIN 3 by 1 line of descent, not 2"},
      {{"descendant", "--ancestor", "4", "--descendant", "3", "--line", "2", "--generations", "53", "--file", chart},
       "RIN 4 is not an ancestor of RIN 3 within 53 generations"},
      {{"descendant", "--ancestor", "3", "--descendant", "3", "--file", chart},
       "RIN 3 is both the ancestor and the descendant"},
      {{"ahnentafel", "--base", "3", "--file", out_dir_.file("none/chart.dat")},
       "the directory " + out_dir_.file("none") + " of --file " + out_dir_.file("none/chart.dat") +
           " does not exist; nothing was written"},
      {{"ahnentafel", "--base", "3", "--list", "focus", out_dir_.file("none/focus.dat")},
       "the directory " + out_dir_.file("none") + " of --list " + out_dir_.file("none/focus.dat") +
           " does not exist; nothing was written"},
      {{"ahnentafel", "--base", "3", "--printer", "laser", "--printer-to", paf_.file("indiv2.dat/chart.prn")},
       "the directory " + paf_.file("indiv2.dat") + " of --printer-to " + paf_.file("indiv2.dat/chart.prn") +
           " does not exist; nothing was written"},
      {{"ahnentafel", "--base", "3", "--file", out_dir_.path()},
       "--file " + out_dir_.path() + " is a directory; nothing was written"},
      {{"ahnentafel", "--base", "3", "--printer", "laser", "--printer-to", out_dir_.path() + "/"},
       "--printer-to " + out_dir_.path() + "/ is a directory; nothing was written"},
      {{"ahnentafel", "--base", "3", "--file", paf_.file("indiv2.dat")},
       "--file " + paf_.file("indiv2.dat") + " would replace a file of the PAF database; nothing was written"},
      {{"ahnentafel", "--base", "3", "--list", "text", paf_.file("NAME2.DAT")},
       "--list " + paf_.file("NAME2.DAT") + " would replace a file of the PAF database; nothing was written"},
      {{"ahnentafel", "--base", "3", "--printer", "laser", "--pdf", paf_.path() + "/./marr2.dat"},
       "--pdf " + paf_.path() + "/./marr2.dat would replace a file of the PAF database; nothing was written"},
      {{"ahnentafel", "--base", "3", "--printer", "dot", "--printer-to", paf_.file("Trevol.IDX")},
       "--printer-to " + paf_.file("Trevol.IDX") +
           " would replace the index trevol.idx of the PAF directory; nothing was written"},
      {{"ahnentafel", "--base", "3", "--file", chart, "--list", "text", out_dir_.path() + "/./chart.dat"},
       "--file " + chart + " and --list " + out_dir_.path() +
           "/./chart.dat name one file, where one would replace the other; nothing was written"},
      {{"ahnentafel", "--base", "3", "--file", chart, "--printer", "dot", "--printer-to",
        "|printf 'no queue\\033]0;x\\n' >&2; exit 4"},
       "Could not print through |printf 'no queue\\033]0;x\\n' >&2; exit 4: it ended with status 4; it said: no "
       "queue?]0;x"},
      {{"ahnentafel", "--base", "3", "--file", chart, "--printer", "dot", "--printer-to", "|exit 3"},
       "Could not print through |exit 3: it ended with status 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(run(c.arguments), kChartFailed);
    EXPECT_EQ(err_.str(), "trevol-chart: " + c.line + "\n");
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(names(out_dir_.path()), std::vector<std::string>{});
    EXPECT_EQ(names(tmp_.path()), std::vector<std::string>{});
    EXPECT_EQ(names(paf_.path()), (std::vector<std::string>{"indiv2.dat", "marr2.dat", "name2.dat"}));
  }
  testing::TempDir empty;
  EXPECT_EQ(runChartCommand({empty.path(), "ahnentafel", "--base", "1"}, out_, err_), kChartFailed);
}

// The PAF directory is named in a failure as it was typed, with or without
// its separator; a file typed in its place is said to be no directory, in
// the words of trevol-export and trevol-import.
TEST_F(ChartCommandTest, ThePafDirectoryIsNamedAsTyped) {
  testing::TempDir empty;
  const std::string file = paf_.file("indiv2.dat");
  const std::pair<std::string, std::string> cases[] = {
      {paf_.path(), "RIN 9 is no person of " + paf_.path()},
      {paf_.withSeparator(), "RIN 9 is no person of " + paf_.withSeparator()},
      {empty.path(), "PAF data not found in " + empty.path()},
      {file, file + " is not a directory"},
      {file + "/", file + "/ is not a directory"},
  };
  for (const auto& [directory, line] : cases) {
    SCOPED_TRACE(directory);
    out_.str("");
    err_.str("");
    EXPECT_EQ(runChartCommand({directory, "ahnentafel", "--base", "9"}, out_, err_), kChartFailed);
    EXPECT_EQ(err_.str(), "trevol-chart: " + line + "\n");
    EXPECT_EQ(out_.str(), "");
  }
}

// An index that fits, of the base and deep enough, is read and kept as it
// is, and gives the chart an index built in TMPDIR gives; the chart goes to
// standard output when no output is named.
TEST_F(ChartCommandTest, AFittingIndexIsReadOnlyAndTheChartGoesToStandardOutput) {
  ASSERT_EQ(run({"ahnentafel", "--base", "3", "--generations", "2"}), kChartMade) << err_.str();
  const std::string built = out_.str();
  EXPECT_NE(built.find("MILLER, John"), std::string::npos) << built;
  EXPECT_NE(built.find("\r\n"), std::string::npos) << "the chart file's own line ends";
  EXPECT_EQ(names(tmp_.path()), std::vector<std::string>{});

  {
    testing::ScriptedConsole console;
    console.typeLine("3").typeLine("4");
    FileSystem files;
    testing::CapturedPrinter printer;
    RunSettings settings;
    settings.usePafDirectory(paf_.withSeparator());
    settings.indexFile = paf_.file("trevol.idx");
    ErrorHandler errors(console.console(), files, printer, settings);
    SessionContext context{console.console(), files, printer, errors, settings};
    buildIndex(context);
  }
  const std::string index = paf_.read("trevol.idx");
  const auto written = std::filesystem::last_write_time(paf_.file("trevol.idx"));
  ::chmod(paf_.file("trevol.idx").c_str(), 0444);
  // With TMPDIR naming no directory no index can be built there.
  ::setenv("TMPDIR", tmp_.file("none").c_str(), 1);
  int status = run({"ahnentafel", "--base", "3", "--generations", "2", "--file", out_dir_.file("chart")});
  ::setenv("TMPDIR", tmp_.path().c_str(), 1);
  ASSERT_EQ(status, kChartMade) << err_.str();
  EXPECT_EQ(out_dir_.read("chart"), built);
  EXPECT_EQ(paf_.read("trevol.idx"), index);
  EXPECT_EQ(std::filesystem::last_write_time(paf_.file("trevol.idx")), written);
  EXPECT_EQ(names(tmp_.path()), std::vector<std::string>{});
}

TEST_F(ChartCommandTest, Utf8ChartsHaveLineFeedsAndUtf8Characters) {
  ASSERT_EQ(run({"ahnentafel", "--base", "3", "--utf8", "--title", "\u00c4"}), kChartMade) << err_.str();
  EXPECT_EQ(out_.str().find('\r'), std::string::npos);
  EXPECT_NE(out_.str().find("\xc3\x84\n"), std::string::npos) << "code page 437's 0x8E is A with diaeresis";
}

// A printer command is told the chart's names: the chart file by the name
// given with --file, never the temporary name it is written under nor a
// numbered name of the PAF directory that no one writes.
TEST_F(ChartCommandTest, APrinterCommandIsToldTheChartFileByTheNameGiven) {
  struct Case {
    std::vector<std::string> outputs;
    std::string names;
  };
  const std::string names = out_dir_.file("names");
  const std::string command =
      "|printf '%s|%s' \"$TREVOL_CHART_FILE\" \"$TREVOL_CHART_TITLE\" > '" + names + "'; cat > /dev/null";
  const Case cases[] = {
      {{"--file", out_dir_.file("MILLER.DAT"), "--title", "Millers"}, "MILLER.DAT|Millers"},
      {{"--file", "-"}, "|AHNENTAFEL CHART"},
      {{}, "|AHNENTAFEL CHART"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    std::vector<std::string> arguments{"ahnentafel", "--base", "3", "--printer", "laser", "--printer-to", command};
    arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
    ASSERT_EQ(run(arguments), kChartMade) << err_.str();
    EXPECT_EQ(out_dir_.read("names"), c.names);
  }
}

// The working directory for a test: outputs named without a directory.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& path) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

// "-" names standard output for every output: what goes there is what the
// file of a name holds, and no file named "-" is made. (The PDF, laid out
// with the fonts the process keeps, is checked through the command.)
TEST_F(ChartCommandTest, EachOutputGoesToStandardOutputAsDash) {
  WorkingDirectory here(out_dir_.path());
  const std::vector<std::vector<std::string>> outputs = {
      {"--file"},
      {"--printer", "dot", "--printer-to"},
      {"--list", "text"},
      {"--list", "focus"},
  };
  for (const std::vector<std::string>& output : outputs) {
    std::vector<std::string> arguments{"ahnentafel", "--base", "3", "--title", "Millers"};
    arguments.insert(arguments.end(), output.begin(), output.end());
    SCOPED_TRACE(output.front() + " " + output.back());
    arguments.push_back(out_dir_.file("named"));
    ASSERT_EQ(run(arguments), kChartMade) << err_.str();
    std::string named = out_dir_.read("named");
    std::filesystem::remove(out_dir_.file("named"));
    arguments.back() = "-";
    ASSERT_EQ(run(arguments), kChartMade) << err_.str();
    EXPECT_EQ(out_.str(), named);
    EXPECT_EQ(names(out_dir_.path()), std::vector<std::string>{});
    EXPECT_EQ(names(tmp_.path()), std::vector<std::string>{});
  }
}

// Standard output that is a terminal takes the chart file and the RIN list,
// which are text, and no output of other bytes, which would act on it.
TEST_F(ChartCommandTest, AnOutputThatIsNoTextGoesToNoTerminal) {
  const std::vector<std::vector<std::string>> text = {{}, {"--file", "-"}, {"--list", "text", "-"}};
  for (const std::vector<std::string>& outputs : text) {
    std::vector<std::string> arguments{paf_.path(), "ahnentafel", "--base", "3"};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    EXPECT_EQ(runChartCommand(arguments, out_, err_, true), kChartMade) << err_.str();
  }
  const std::vector<std::pair<std::vector<std::string>, std::string>> binary = {
#ifdef TREVOL_CHART_PDF
      {{"--printer", "laser", "--pdf", "-"}, "--pdf"},
#endif
      {{"--printer", "dot", "--printer-to", "-"}, "--printer-to"},
      {{"--list", "focus", "-"}, "--list focus"},
  };
  for (const auto& [outputs, option] : binary) {
    SCOPED_TRACE(option);
    std::vector<std::string> arguments{paf_.path(), "ahnentafel", "--base", "3"};
    arguments.insert(arguments.end(), outputs.begin(), outputs.end());
    out_.str("");
    err_.str("");
    EXPECT_EQ(runChartCommand(arguments, out_, err_, true), kUsageError);
    EXPECT_EQ(err_.str(), "trevol-chart: standard output is a terminal: name a file for " + option +
                              ", or send the output on (> FILE, | another program)\n");
    EXPECT_EQ(out_.str(), "");
    // A PDF laid out here would keep the process's fonts.
    if (option != "--pdf") {
      EXPECT_EQ(runChartCommand(arguments, out_, err_, false), kChartMade) << err_.str();
    }
  }
}

// Outputs named without a directory: the printer command is told the whole
// name, and a PAF file's name in another case is refused in the PAF
// directory itself.
TEST_F(ChartCommandTest, AnOutputNamedWithoutADirectoryIsKnownByItsWholeName) {
  WorkingDirectory here(paf_.path());
  const std::string told = out_dir_.file("names");
  ASSERT_EQ(runChartCommand({".", "ahnentafel", "--base", "3", "--file", "MILLER.DAT", "--printer", "dot",
                             "--printer-to", "|printf '%s' \"$TREVOL_CHART_FILE\" > '" + told + "'; cat > /dev/null"},
                            out_, err_),
            kChartMade)
      << err_.str();
  EXPECT_EQ(out_dir_.read("names"), "MILLER.DAT");
  err_.str("");
  EXPECT_EQ(runChartCommand({".", "ahnentafel", "--base", "3", "--file", "Indiv2.Dat"}, out_, err_), kChartFailed);
  EXPECT_EQ(err_.str(),
            "trevol-chart: --file Indiv2.Dat would replace a file of the PAF database; nothing was written\n");
  EXPECT_EQ(names(paf_.path()), (std::vector<std::string>{"MILLER.DAT", "indiv2.dat", "marr2.dat", "name2.dat"}));
}

// An ancestor further up than the index built for the descendant chart
// reaches is found with more --generations; without them the line says
// how far the search went.
TEST(ChartCommandDepth, AnAncestorBeyondTwentyGenerationsIsFoundWithMoreGenerations) {
  testing::TempDir paf;
  testing::TempDir tmp;
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  writer::PafDatabase db;
  // RIN 1 is the ancestor 24 generations above RIN 25.
  Rin parent = db.addPerson(person("ELDER", "Adam", 'M', 1300));
  for (int generation = 1; generation < 25; ++generation) {
    Rin child = db.addPerson(person("ELDER", "Son", 'M', 1300 + 25 * generation));
    db.setParents(child, db.marry(parent, 0));
    parent = child;
  }
  db.write(paf.path());
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runChartCommand({paf.path(), "descendant", "--ancestor", "1", "--descendant", "25"}, out, err),
            kChartFailed);
  EXPECT_EQ(err.str(),
            "trevol-chart: RIN 1 is not an ancestor of RIN 25 within 20 generations (--generations takes up to 53)\n");
  err.str("");
  EXPECT_EQ(runChartCommand({paf.path(), "descendant", "--ancestor", "1", "--descendant", "25", "--generations", "25"},
                            out, err),
            kChartMade)
      << err.str();
  EXPECT_NE(out.str().find("25> Son"), std::string::npos) << out.str();
  ::unsetenv("TMPDIR");
}

// What a FIFO opened for reading beforehand holds after the chart: the
// FIFO is opened without waiting for a writer, and read once the chart
// has written all of it (a small chart fits the FIFO's buffer).
class FifoReader {
 public:
  explicit FifoReader(const std::string& path) : path_(path) {
    ::mkfifo(path.c_str(), 0600);
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~FifoReader() { ::close(fd_); }
  std::string readAll() {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }
  bool stillFifo() const {
    struct stat status {};
    return ::stat(path_.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// A FIFO or a device named for the printer's bytes or the PDF is written
// in place, as trevol writes its printer device, never replaced by a
// file; a chart file or list must be a file, and a FIFO named for one is
// refused.
TEST_F(ChartCommandTest, AFifoOrDeviceIsWrittenInPlaceNotReplaced) {
  ASSERT_EQ(run({"ahnentafel", "--base", "3", "--printer", "laser", "--printer-to", out_dir_.file("chart.prn")}),
            kChartMade)
      << err_.str();
  const std::string printerBytes = out_dir_.read("chart.prn");
  {
    FifoReader fifo(out_dir_.file("printer"));
    ASSERT_EQ(run({"ahnentafel", "--base", "3", "--printer", "laser", "--printer-to", out_dir_.file("printer")}),
              kChartMade)
        << err_.str();
    EXPECT_EQ(fifo.readAll(), printerBytes);
    EXPECT_TRUE(fifo.stillFifo());
  }
  {
    // The PDF is laid out by the command itself, whose fonts' caches live
    // as long as its process does.
    FifoReader fifo(out_dir_.file("pdf"));
    int status = std::system((std::string(TREVOL_CHART_COMMAND) + " '" + paf_.path() +
                              "' ahnentafel --base 3 --printer laser --pdf '" + out_dir_.file("pdf") + "'")
                                 .c_str());
#ifdef TREVOL_CHART_PDF
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fifo.readAll().substr(0, 5), "%PDF-");
#else
    (void)status;
#endif
    EXPECT_TRUE(fifo.stillFifo());
  }
  FifoReader fifo(out_dir_.file("chart"));
  EXPECT_EQ(run({"ahnentafel", "--base", "3", "--file", out_dir_.file("chart")}), kChartFailed);
  EXPECT_EQ(err_.str(), "trevol-chart: --file " + out_dir_.file("chart") +
                            " is a FIFO or a device, and a chart file or list is written as a file; nothing was "
                            "written\n");
  EXPECT_TRUE(fifo.stillFifo());
}

// The title is typed in the terminal's UTF-8, as at the screens: the chart
// file and the focus file's name hold it in code page 437, a character the
// code page lacks as "?", and the UTF-8 chart file shows it as typed.
TEST_F(ChartCommandTest, TheTitleIsReadAsTypedAtTheScreens) {
  struct Case {
    std::vector<std::string> outputs;
    std::string file;  // the output's name in out_dir_
    std::string holds;
  };
  const Case cases[] = {
      {{"--file", out_dir_.file("chart.dat")}, "chart.dat", "M\x81ller ?\r\n"},
      {{"--file", out_dir_.file("chart.txt"), "--utf8"}, "chart.txt", "M\u00fcller ?\n"},
      {{"--list", "focus", out_dir_.file("focus.dat")}, "focus.dat", "M\x81ller ?      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> arguments{"ahnentafel", "--base", "3", "--title", "M\u00fcller \u20ac"};
    arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
    ASSERT_EQ(run(arguments), kChartMade) << err_.str();
    EXPECT_NE(out_dir_.read(c.file).find(c.holds), std::string::npos) << out_dir_.read(c.file);
  }
}

// An output named in the PAF directory is renamed there under its lock: a
// running trevol holds it, so the output is refused and said why, however
// the directory is named in the output's path.
TEST_F(ChartCommandTest, AnOutputInThePafDirectoryWaitsForNoRunThatHoldsIt) {
  const std::string chart = paf_.file("CHART.DAT");
  {
    DirectoryLock trevol;
    ASSERT_EQ(trevol.tryAcquire(paf_.withSeparator()), DirectoryLock::Result::Held);
    for (const std::string& output : {chart, paf_.path() + "/./CHART.DAT"}) {
      SCOPED_TRACE(output);
      err_.str("");
      EXPECT_EQ(run({"ahnentafel", "--base", "3", "--file", output}), kChartFailed);
      EXPECT_EQ(err_.str(), "trevol-chart: the PAF directory " + paf_.path() + " is in use by another run: " + output +
                                " is not written\n");
      EXPECT_FALSE(std::filesystem::exists(chart));
    }
    // A chart whose outputs lie elsewhere is made meanwhile.
    EXPECT_EQ(run({"ahnentafel", "--base", "3", "--file", out_dir_.file("chart")}), kChartMade) << err_.str();
  }
  EXPECT_EQ(run({"ahnentafel", "--base", "3", "--file", chart}), kChartMade) << err_.str();
  EXPECT_TRUE(std::filesystem::exists(chart));
}

}  // namespace
}  // namespace trevol::chart_command
