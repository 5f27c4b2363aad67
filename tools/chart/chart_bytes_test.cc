// trevol-chart writes what the program writes through its screens, byte for
// byte: the chart file, the printer's stream, the RIN list and the focus
// file, for each chart kind and printer type, on the demo database and on
// the royal families' pedigree.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "index/index_build_screen.h"
#include "index/index_file.h"
#include "session/session.h"
#include "testing/session_fixture.h"
#include "tools/import/database_replacement.h"
#include "tools/import/gedcom_import.h"

namespace trevol::chart_command {
namespace {

const std::string kDemo = TREVOL_DEMO_DIR;
// Lies beside the source tree, not in it; the tests that need it skip when it is absent.
const std::string kRoyals = TREVOL_SOURCE_DIR "/../shared/data/ROYALS.GED";
// The three files that make up a database here; commandRun accepts these names and no others in
// the PAF directory after a run.
const char* const kPafFiles[] = {"indiv2.dat", "marr2.dat", "name2.dat"};

// Makes one word for the shell. Inside single quotes nothing is special but the quote itself,
// which is written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'.
// An empty word becomes '', so an empty title is still passed as an argument.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

int runCommand(const std::vector<std::string>& arguments) {
  std::string command = quoted(TREVOL_CHART_COMMAND);
  for (const std::string& word : arguments) command += " " + quoted(word);
  int status = std::system(command.c_str());
  // The status from system is a wait status, not the exit code. A command ended by a signal gives
  // -1, which equals no exit code a test expects.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Both sides of a comparison work on copies of their own, so files written by one run cannot reach
// the other or the source database. Binary mode keeps the record bytes as they are.
void copyDatabase(const std::string& from, const testing::TempDir& to) {
  for (const char* file : kPafFiles) {
    std::ifstream in(from + "/" + file, std::ios::binary);
    to.write(file, std::string(std::istreambuf_iterator<char>(in), {}));
  }
}

enum class Printer { Dot, Laser };
enum class List { Text, Focus };

// One set of answers drives both runs: ScreenRun turns it into key presses and commandRun into
// options, so the two are asked for the same chart.
struct Answers {
  bool printRins = false;
  Printer printer = Printer::Dot;
  List list = List::Text;
  std::string title;
};

struct Outputs {
  std::string chartFile;
  std::string printer;
  std::string list;
};

// One chart through the screens: the directory, the index built for the
// base, the main menu's questions, the chart's own, the end of the run.
class ScreenRun : public testing::SessionFixture {
 public:
  explicit ScreenRun(const std::string& database) { copyDatabase(database, dir_); }

  // Just queues keys; the session runs in finish. The keys must stand in the order in which the
  // screens ask, since one too many or too few shifts the answers after it. The caller adds the
  // keys that differ between the chart kinds before it calls finish.
  void startAt(Rin base, int generations, char chart, const Answers& answers) {
    console_.typeLine(dir_.path());
    console_.typeLine(std::to_string(base)).typeLine(std::to_string(generations));
    console_.press(std::string(1, chart)).press(answers.printRins ? "Y" : "N").press("Y");
    if (answers.list == List::Text) {
      // The text list takes an empty line at this point, whereas the title of a focus file is
      // typed later, by the caller.
      console_.press("T").typeLine("");
    } else {
      console_.press("F");
    }
  }

  void finish() {
    console_.press("Q").press("K");
    // Runs the whole session on the queued keys. On failure the last screen is printed, which
    // shows the question where the script went astray.
    ASSERT_EQ(runSession(context_, settings_).status, 0) << console_.screen().text();
  }

  // A missing file gives a text that no real output equals, so the comparison fails and shows
  // plainly what was absent.
  std::string file(const std::string& name) const { return dir_.exists(name) ? dir_.read(name) : "(none)"; }
};

// Makes the same chart with the command. The outputs go to a second directory, so whatever is new
// in the PAF directory afterwards was put there by the command on its own account.
Outputs commandRun(const std::string& database, std::vector<std::string> arguments, const Answers& answers) {
  testing::TempDir paf;
  copyDatabase(database, paf);
  testing::TempDir out;
  // The directory has to come before the chart kind, which is the first of the caller's words.
  arguments.insert(arguments.begin(), paf.path());
  const std::vector<std::string> outputs = {"--file",
                                            out.file("chart.dat"),
                                            "--printer",
                                            answers.printer == Printer::Dot ? "dot" : "laser",
                                            "--printer-to",
                                            out.file("printer.prn"),
                                            "--title",
                                            answers.title,
                                            "--list",
                                            answers.list == List::Text ? "text" : "focus",
                                            out.file("list.dat")};
  arguments.insert(arguments.end(), outputs.begin(), outputs.end());
  if (answers.printRins) arguments.push_back("--print-rins");
  EXPECT_EQ(runCommand(arguments), 0);
  // An empty directory would let the loop below pass without looking at a single name.
  EXPECT_EQ(std::filesystem::directory_iterator(paf.path()) == std::filesystem::directory_iterator(), false);
  for (const auto& entry : std::filesystem::directory_iterator(paf.path())) {
    std::string name = entry.path().filename();
    EXPECT_TRUE(name == "indiv2.dat" || name == "marr2.dat" || name == "name2.dat")
        << name << " was written into the PAF directory";
  }
  // The bytes are read into strings here, before the temporary directories are removed on return.
  return Outputs{out.read("chart.dat"), out.read("printer.prn"), out.read("list.dat")};
}

// Two choices each for RINs, printer and list give 2 x 2 x 2 = 8 sets of answers.
std::vector<Answers> everyAnswer(const std::string& title) {
  std::vector<Answers> all;
  for (bool rins : {false, true}) {
    for (Printer printer : {Printer::Dot, Printer::Laser}) {
      for (List list : {List::Text, List::Focus}) all.push_back(Answers{rins, printer, list, title});
    }
  }
  return all;
}

std::string describe(const Answers& a) {
  return std::string(a.printRins ? "RINs, " : "no RINs, ") + (a.printer == Printer::Dot ? "dot matrix, " : "laser, ") +
         (a.list == List::Text ? "text list" : "focus file");
}

// Each set of answers gets a new ScreenRun on a fresh copy, so the files the screens number start
// again at 00 and their names are known beforehand.
void expectSameAhnentafel(const std::string& database, Rin base, int generations) {
  for (const Answers& answers : everyAnswer("Ancestors of " + std::to_string(base))) {
    SCOPED_TRACE(describe(answers));
    ScreenRun screens(database);
    screens.startAt(base, generations, 'A', answers);
    // Only a focus file asks for its own title, ahead of the chart's; for the text list this line
    // would be taken as the answer to the next question.
    if (answers.list == List::Focus) screens.console_.typeLine(answers.title);
    screens.console_.press("B").press(answers.printer == Printer::Dot ? "D" : "L").typeLine(answers.title);
    screens.finish();
    Outputs command = commandRun(
        database, {"ahnentafel", "--base", std::to_string(base), "--generations", std::to_string(generations)},
        answers);
    // Guards against two empty streams that would compare as equal.
    ASSERT_FALSE(screens.printer_.bytes().empty());
    EXPECT_EQ(command.chartFile, screens.file("AHNTAF00.DAT"));
    EXPECT_EQ(command.printer, screens.printer_.bytes());
    EXPECT_EQ(command.list, screens.file(answers.list == List::Text ? "AHNLST00.DAT" : "IFOCUS00.DAT"));
  }
}

// Every line of descent through the screens, each with its own files; the
// command with --all writes them one after the other into its one chart
// file and list, and marks its one focus file for all of them.
void expectSameDescendant(const std::string& database, Rin ancestor, Rin descendant, int lines) {
  for (const Answers& answers : everyAnswer("Descent of " + std::to_string(descendant))) {
    SCOPED_TRACE(describe(answers));
    ScreenRun screens(database);
    // The index is built for the descendant, so the ancestor typed next is looked up among that
    // person's ancestors.
    screens.startAt(descendant, 20, 'D', answers);
    screens.console_.typeLine(std::to_string(ancestor)).press("Y");
    screens.console_.typeLine(std::to_string(descendant)).press("Y");
    // lines must be the exact number of lines of descent: it sets how many rounds of answers are
    // queued and how many files are read back.
    for (int line = 0; line < lines; ++line) {
      if (answers.list == List::Focus) screens.console_.typeLine(answers.title);
      screens.console_.press("B").press(answers.printer == Printer::Dot ? "D" : "L").typeLine(answers.title);
      // The last line of descent asks for no further one.
      screens.console_.press(line + 1 < lines ? " Y" : " ");
    }
    screens.finish();
    Outputs command = commandRun(
        database,
        {"descendant", "--ancestor", std::to_string(ancestor), "--descendant", std::to_string(descendant), "--all"},
        answers);
    std::string chartFiles;
    std::string lists;
    std::string focus;
    for (int line = 0; line < lines; ++line) {
      // The screens number their files with two digits: 0 gives "00" and 12 gives "12".
      std::string number = (line < 10 ? "0" : "") + std::to_string(line);
      chartFiles += screens.file("DESDAT" + number + ".DAT");
      if (answers.list == List::Text) lists += screens.file("DECLST" + number + ".DAT");
      if (answers.list == List::Focus) {
        std::string next = screens.file("IFOCUS" + number + ".DAT");
        if (focus.empty()) focus = next;
        // Joins the marks of the separate focus files. The first 41 bytes stay as the first file
        // has them; from there on a bit set in either file is set in the result, so 0x01 and 0x04
        // give 0x05. In the first round the file is joined with itself, which changes nothing.
        for (std::size_t i = 41; i < focus.size() && i < next.size(); ++i) focus[i] |= next[i];
      }
    }
    ASSERT_FALSE(screens.printer_.bytes().empty());
    EXPECT_EQ(command.chartFile, chartFiles);
    EXPECT_EQ(command.printer, screens.printer_.bytes());
    EXPECT_EQ(command.list, answers.list == List::Text ? lists : focus);
  }
}

// Looks for one file as a sign of the whole database. The skip itself stands in the test bodies,
// because it works by returning from the function it is in.
bool demoThere() { return std::filesystem::exists(kDemo + "/indiv2.dat"); }

// --line 2 alone is the second line of descent as the screens chart it
// after the first: its own chart file and list.
TEST(ChartBytes, OneLineOfDescentIsThatLineOfTheScreens) {
  if (!demoThere()) GTEST_SKIP() << "no demo database in " << kDemo;
  Answers answers{true, Printer::Laser, List::Text, "The second line"};
  ScreenRun screens(kDemo);
  screens.startAt(1, 20, 'D', answers);
  screens.console_.typeLine("18").press("Y").typeLine("1").press("Y");
  // N passes over the first line of descent without charting it, and Y goes on to the second. So
  // the first chart file written, DESDAT00.DAT, belongs to the second line, while the lists are
  // already at number 01.
  screens.console_.press("N").press("Y");
  screens.console_.press("D").typeLine(answers.title);
  screens.finish();
  testing::TempDir paf;
  copyDatabase(kDemo, paf);
  testing::TempDir out;
  ASSERT_EQ(runCommand({paf.path(), "descendant", "--ancestor", "18", "--descendant", "1", "--line", "2", "--file",
                        out.file("chart.dat"), "--list", "text", out.file("list.dat"), "--title", answers.title,
                        "--print-rins"}),
            0);
  ASSERT_TRUE(screens.dir_.exists("DESDAT00.DAT"));
  EXPECT_EQ(out.read("chart.dat"), screens.file("DESDAT00.DAT"));
  EXPECT_EQ(out.read("list.dat"), screens.file("DECLST01.DAT"));
  // The two lines must have different lists, or the comparison above could not tell which line the
  // command took.
  EXPECT_NE(out.read("list.dat"), screens.file("DECLST00.DAT"));
}

// A chart file that cannot be written whole (the file-size limit stands for
// a full disk) is status 1 with one line, and nothing under its name.
TEST(ChartBytes, AChartFileThatCannotBeWrittenLeavesNothing) {
  if (!demoThere()) GTEST_SKIP() << "no demo database in " << kDemo;
  testing::TempDir paf;
  copyDatabase(kDemo, paf);
  testing::TempDir out;
  // The limit is set in the shell that system starts, so it does not touch the test itself, and
  // exec puts the command in that shell's place, so the status seen is its own. Thirteen
  // generations make a chart file well over 4 blocks, while the one line in err stays below the
  // limit.
  std::string command = "ulimit -f 4; exec " + quoted(TREVOL_CHART_COMMAND) + " " + quoted(paf.path()) +
                        " ahnentafel --base 1 --generations 13 --file " + quoted(out.file("chart.dat")) + " 2>" +
                        quoted(out.file("err"));
  int status = std::system(command.c_str());
  // Writing past the limit raises SIGXFSZ, which by default kills the process. An ordinary exit
  // shows that the command outlived it and could report the failed write.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string err = out.read("err");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // The system's own text for this error must reach the user, not just a general complaint.
  EXPECT_NE(err.find("File too large"), std::string::npos) << err;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(out.path())) left.push_back(entry.path().filename());
  // Comparing the whole listing also catches a half-written file left under some other name.
  EXPECT_EQ(left, std::vector<std::string>{"err"});
}

TEST(ChartBytes, DemoAhnentafelChartIsTheScreensChart) {
  if (!demoThere()) GTEST_SKIP() << "no demo database in " << kDemo;
  expectSameAhnentafel(kDemo, 1, 6);
}

TEST(ChartBytes, DemoDescendantChartIsTheScreensChart) {
  if (!demoThere()) GTEST_SKIP() << "no demo database in " << kDemo;
  // Florence Fairchild is reached from RIN 1 by two lines of descent.
  expectSameDescendant(kDemo, 18, 1, 2);
}

// Reads the text back through pdftotext, with -layout so that the placing on the page counts too.
// If the pipe cannot be opened the text is empty, which the caller notices by looking for a name
// that must be there.
std::string pdfText(const std::string& pdf) {
  std::string command = "pdftotext -layout " + quoted(pdf) + " -";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    // Appends by count and not up to a zero byte, and ends when a read brings nothing more.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    ::pclose(pipe);
  }
  return text;
}

// --pdf lays the printer's bytes out as trevol-print does: the pages read
// back hold the same text.
TEST(ChartBytes, APdfIsThePrinterStreamAsTrevolPrintLaysItOut) {
#ifndef TREVOL_PRINT_COMMAND
  GTEST_SKIP() << "trevol-print was not built (cairo was not found); --pdf is not in trevol-chart";
#else
  if (!demoThere()) GTEST_SKIP() << "no demo database in " << kDemo;
  // command -v answers through its exit status whether the shell finds the program.
  if (std::system("command -v pdftotext >/dev/null") != 0) GTEST_SKIP() << "pdftotext is not installed";
  testing::TempDir paf;
  copyDatabase(kDemo, paf);
  testing::TempDir out;
  for (const char* printer : {"dot", "laser"}) {
    SCOPED_TRACE(printer);
    // The same chart is made twice, once as raw printer bytes and once as a PDF, because
    // --printer-to and --pdf cannot be given together.
    ASSERT_EQ(runCommand({paf.path(), "ahnentafel", "--base", "1", "--generations", "5", "--printer", printer,
                          "--printer-to", out.file("chart.prn"), "--title", "Demo"}),
              0);
    ASSERT_EQ(runCommand({paf.path(), "ahnentafel", "--base", "1", "--generations", "5", "--printer", printer, "--pdf",
                          out.file("chart.pdf"), "--title", "Demo"}),
              0);
    std::string print =
        quoted(TREVOL_PRINT_COMMAND) + " -o " + quoted(out.file("print.pdf")) + " < " + quoted(out.file("chart.prn"));
    // trevol-print gets the raw bytes on its standard input, which makes the PDF the command's own
    // one is measured against.
    ASSERT_EQ(std::system(print.c_str()), 0);
    std::string text = pdfText(out.file("chart.pdf"));
    // Without a known name in the text, two empty results would pass the comparison that follows.
    EXPECT_NE(text.find("HOLLOWAY, Daniel Walter"), std::string::npos) << text;
    EXPECT_EQ(text, pdfText(out.file("print.pdf")));
    // --pdf - is the same PDF on standard output, and no file named "-".
    std::string toStandardOutput = "cd " + quoted(out.path()) + " && " + quoted(TREVOL_CHART_COMMAND) + " " +
                                   quoted(paf.path()) + " ahnentafel --base 1 --generations 5 --printer " + printer +
                                   " --pdf - --title Demo > " + quoted(out.file("stdout.pdf"));
    ASSERT_EQ(std::system(toStandardOutput.c_str()), 0);
    EXPECT_EQ(pdfText(out.file("stdout.pdf")), text);
    // The command ran inside the output directory, so a file wrongly named "-" would have landed
    // here.
    EXPECT_FALSE(out.exists("-"));
  }
#endif
}

// sed prints the Title line alone, without its label but with its line feed, which is why the
// expected titles end in one. A PDF without a title gives an empty string.
std::string pdfTitle(const std::string& pdf) {
  std::string command = "pdfinfo " + quoted(pdf) + " | sed -n 's/^Title: *//p'";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    ::pclose(pipe);
  }
  return text;
}

// The PDF's title is the one a session's PDF gets: the title as the screen
// shows it, or the chart kind's name for a chart without one.
TEST(ChartBytes, APdfIsTitledAsASessionsPdfIs) {
#ifndef TREVOL_PRINT_COMMAND
  GTEST_SKIP() << "trevol-print was not built (cairo was not found); --pdf is not in trevol-chart";
#else
  if (!demoThere()) GTEST_SKIP() << "no demo database in " << kDemo;
  if (std::system("command -v pdfinfo >/dev/null") != 0) GTEST_SKIP() << "pdfinfo is not installed";
  testing::TempDir paf;
  copyDatabase(kDemo, paf);
  testing::TempDir out;
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"ahnentafel", "--base", "1", "--generations", "2"}, "AHNENTAFEL CHART\n"},
      {{"descendant", "--ancestor", "18", "--descendant", "1"}, "DESCENDANT CHART\n"},
      {{"ahnentafel", "--base", "1", "--generations", "2", "--title", "M\u00fcller \u20ac"}, "M\u00fcller ?\n"},
  };
  for (const auto& [chart, title] : cases) {
    SCOPED_TRACE(title);
    std::vector<std::string> arguments{paf.path()};
    arguments.insert(arguments.end(), chart.begin(), chart.end());
    // --pdf must stay last, since the file name pushed next is its value.
    for (const char* more : {"--printer", "laser", "--pdf"}) arguments.push_back(more);
    arguments.push_back(out.file("chart.pdf"));
    ASSERT_EQ(runCommand(arguments), 0);
    // The rounds write to the same name, so each title read also shows that the PDF of the round
    // before was replaced.
    EXPECT_EQ(pdfTitle(out.file("chart.pdf")), title);
  }
#endif
}

// The royal families imported by the import's own code.
class RoyalsChart : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running. The import may refuse to overwrite, as gtest
  // makes a new fixture, with an empty directory, for each test.
  void SetUp() override {
    if (!std::filesystem::exists(kRoyals))
      GTEST_SKIP() << kRoyals << " is not there; the royal charts are not compared";
    std::ifstream gedcom(kRoyals, std::ios::binary);
    gedcom::ImportResult imported = gedcom::importGedcom(gedcom);
    gedcom::writeImportedDatabase(imported.database, database_.path(), gedcom::Overwrite::Refuse);
  }

  // An ancestor of the base who stands in the index at two to four places,
  // one place for every line by which the base descends from them; the
  // number of those lines.
  std::pair<Rin, int> ancestorOfSeveralLines(Rin base) {
    // Builds an index with the program's own code, feeding it the two answers it asks for: the
    // base and 20 generations.
    testing::ScriptedConsole console;
    console.typeLine(std::to_string(base)).typeLine("20");
    FileSystem files;
    testing::CapturedPrinter printer;
    RunSettings settings;
    settings.usePafDirectory(database_.withSeparator());
    // The index goes to a directory of its own, apart from the imported PAF files.
    settings.indexFile = index_.file("trevol.idx");
    ErrorHandler errors(console.console(), files, printer, settings);
    SessionContext context{console.console(), files, printer, errors, settings};
    buildIndex(context);
    IndexReader index(files, settings.indexFile);
    std::map<Rin, int> places;
    // Records are numbered from 1 and the last is included. The count starts at the second record,
    // and a person found at several places adds one for each.
    for (std::int64_t k = 2; k <= index.recordCount(); ++k) {
      IndexRecord record = index.read(k);
      ++places[record.rin];
    }
    std::pair<Rin, int> most{0, 0};
    // Picks the highest count that is at most 4. The map runs by rising RIN and the comparison is
    // strict, so a tie goes to the lower RIN: counts of 2, 5, 3 and 3 choose the third person with
    // 3. With nothing counted the pair stays {0, 0}.
    for (auto [rin, count] : places) {
      if (count > most.second && count <= 4) most = {rin, count};
    }
    return most;
  }

  // Prince Charles: individuals are numbered in file order by the import.
  static Rin princeCharles() {
    std::ifstream in(kRoyals, std::ios::binary);
    Rin rin = 0;
    for (std::string line; std::getline(in, line);) {
      // A record's level 0 line comes before its NAME line, so when the name turns up the counter
      // already holds that person's number. A line such as "0 @I5@ INDI" adds one; other records
      // do not.
      if (line.starts_with("0 ") && line.find(" INDI") != std::string::npos) ++rin;
      if (line.find("NAME Charles Philip Arthur/Windsor/") != std::string::npos) return rin;
    }
    return 0;
  }

  testing::TempDir database_;
  testing::TempDir index_;
};

TEST_F(RoyalsChart, AhnentafelAndDescendantChartsAreTheScreensCharts) {
  // His ancestors stand in his pedigree many times over.
  const Rin kBase = princeCharles();
  // 0 is the answer for a name not found and is no RIN, so going on would chart nobody.
  ASSERT_NE(kBase, 0);
  expectSameAhnentafel(database_.path(), kBase, 8);
  // The places were counted in an index of 20 generations, the same depth the descendant screens
  // are started with, so the number of lines agrees with what they will offer.
  auto [ancestor, lines] = ancestorOfSeveralLines(kBase);
  // With a single line of descent the joining of several charts, lists and focus marks under --all
  // would go untested.
  ASSERT_GT(lines, 1) << "the base needs an ancestor reached along several lines";
  expectSameDescendant(database_.path(), ancestor, kBase, lines);
}

}  // namespace
}  // namespace trevol::chart_command
