/*
 * Drives the session with scripted keys and checks the screens, files, settings and exit that
 * result. A fixture puts recorders in place of the index builder and the charts, so a test scripts
 * its keys first, then runs the session and reads back what the recorders and the console kept. A
 * run ends either with a ProgramExit or, when the script runs out while the session waits for a
 * key, with ScriptExhausted. That second ending is how a test stops at a chosen screen. Further
 * fixtures use an in-memory disk for typed paths and a second lock or console backend that plays a
 * competing run, and the last test uses the program's own builder.
 */
#include "session/session.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <vector>

#include "index/index_file.h"
#include "platform/directory_lock.h"
#include "testing/expected_rows.h"
#include "testing/home_variable.h"
#include "testing/session_fixture.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::at;
using testing::colours;
using testing::diagnosticLine;
using testing::rowColours;
using testing::trimmedRow;

// The texts below are compared without their colours, which have constants of their own. Both
// depend on the column where the session prints the text, so moving a prompt means changing its
// colour pairs too.
const std::string kPrompt = "Enter drive:\\path of PAF data files ?";
// The pairs are screen column and length, not offsets in the text. With the prompt at column 15,
// the 11 characters of the drive and path start after "Enter " at 15 + 6 = 21, and "PAF" starts at
// 36.
const std::string kPromptColours = colours({{21, 11}, {36, 3}});
const std::string kReenterOrQuit = "Press <R>e-enter or <Q>uit";
const std::string kReenterOrQuitColours = colours({{22, 1}, {36, 1}});
const std::string kKeepOrErase = "Do you want to <K>eep or <E>rase the index file ?";
// These columns hold for the question printed at column 17: fifteen characters and the opening
// bracket come before the K, so it stands at 17 + 16 = 33.
const std::string kKeepOrEraseColours = colours({{33, 1}, {43, 1}});
const std::string kMainMenu = "<D>escendant chart or <A>hnentafel or <Q>uit ?";
const std::string kUseExisting = "Use <E>xisting Index file or <C>reate a new one ?";
const std::string kUnknownError = "Unknown Error Encountered.  Program Terminating.";
const std::string kNothingToRetry = "Retry cannot mend a failure that is not the printer's: Abort ends the program";
const std::string kAbortOrRetry = "Enter <A>bort, or <R>etry";

// A session against a temporary PAF directory, with the index builder and
// the charts replaced by recorders, so that each screen of the session is
// seen on its own.
class SessionTest : public ::testing::Test, protected testing::SessionFixture {
 protected:
  // The recorders capture `this`, so they write into the fixture of the running test. A test that
  // needs another behaviour assigns a new function to a part before it starts the session.
  SessionTest() {
    parts.buildIndex = [this](SessionContext& c) {
      ++builds;
      // What the builder finds has to be noted before the write below, which would make the index
      // exist in every case.
      indexExistedAtBuild = dir_.exists("trevol.idx");
      familyFileAtBuild = c.settings.familyFile;
      screenAtBuild = c.console.screen().text();
      // The main menu opens the index again after a build, so the recorder must leave one behind.
      // Its bytes differ from the old index, which lets a test tell a rebuild from a reuse.
      dir_.write("trevol.idx", kBuiltIndex);
    };
    parts.descendantChart = [this](SessionContext& c, ChartRequest r) { return chart(c, ChartKind::Descendant, r); };
    parts.ahnentafelChart = [this](SessionContext& c, ChartRequest r, const IndexReader&) {
      return chart(c, ChartKind::Ahnentafel, r);
    };
  }

  // The individual file is written byte for byte: a header record and one
  // individual.
  void withData(const char* name = "indiv2.dat") { dir_.write(name, std::string(2 * 92, '\0')); }
  // Writes over an index that is already there, so a loop can call it again to put the old bytes
  // back.
  void withIndex() { dir_.write("trevol.idx", kOldIndex); }

  // Starts a whole new session on the fixture's console and settings. The keys must have been
  // scripted before, since nothing can be typed while it runs.
  ProgramExit run() { return runSession(context_, settings_, parts); }
  // Runs until the program waits for a key after the last one scripted.
  void runUntilWaiting() { EXPECT_THROW(run(), testing::ScriptExhausted); }

  // Keys as typed; '~' stands for a function key.
  void press(std::string_view keys) {
    // One scripted key is queued per character, so "x~R" becomes x, F1 and R. A literal tilde
    // cannot be typed this way; a test that needs one uses a typed line instead.
    for (char key : keys) {
      if (key == '~') {
        console_.pressExtended(extended_key::kF1);
      } else {
        // The view is given its length of 1 because a single char has no terminating null after
        // it.
        console_.press(std::string_view(&key, 1));
      }
    }
  }

  // Up to the main menu: the directory, then reuse of its index.
  void toMainMenu() {
    // The files are written at once, but the keys are only queued: the session reaches the main
    // menu later, inside run(). Keys pressed after this call are therefore the answers to the main
    // menu.
    withData();
    withIndex();
    console_.typeLine(dir_.path());
    press("E");
  }

  // The screen when the last key of the script was read.
  const ScreenModel& atLastKey() const { return console_.atWait(console_.waitCount() - 1); }
  // Rows count from 1 and show the console as it stands now. After an end that clears the screen
  // they are blank, and a test looks at atLastKey() or an earlier wait instead.
  std::string row(int r) const { return console_.row(r); }
  std::string rowColour(int r) const { return rowColours(console_.screen(), r); }

  // Stands in for both charts. It first records what it was given, then either throws the failure
  // set by the test or draws one line and returns the next scripted outcome.
  ChartResult chart(SessionContext& c, ChartKind kind, const ChartRequest& request) {
    ++charts;
    // A copy, because the session goes on changing its settings after the chart returns.
    chartSettings.push_back(c.settings);
    chartRequests.push_back(SeenRequest{kind, request.printRins, request.listKind, request.announcedList.name()});
    screenAtChart.push_back(c.console.screen().text());
    cursorAtChart = {c.console.row(), c.console.column()};
    // With no outcome scripted a chart counts as finished, which leads to the end-of-run menu. A
    // test that wants the main menu again or an immediate end pushes a step first.
    ChartOutcome next = ChartOutcome::Finished;
    if (!chartSteps.empty()) {
      next = chartSteps.front();
      chartSteps.pop_front();
    }
    // An outcome has already been taken from the queue here, so a chart that fails uses up its
    // step as well.
    if (chartFailure) {
      // The file is left open on purpose and is owned by the fixture, not by this call. Unwinding
      // from the throw therefore does not close it, and a test can see whether the error handler
      // did.
      chartFile = c.files.openTextFile(dir_.file("DESDAT00.DAT"), TextMode::Create);
      // The failure is copied out before the reset, which destroys the stored one. Clearing it
      // makes the fault happen once, so a chart chosen again after Retry would run normally.
      Failure failure = *chartFailure;
      chartFailure.reset();
      throw failure;
    }
    // The chart leaves its text on row 1 and the cursor below it, which fixes the rows where the
    // tests expect the end-of-run menu.
    c.console.clear();
    c.console.printAt(1, "chart");
    c.console.endLine();
    return ChartResult{next, {}};
  }

  // The length 12 is given because the bytes begin with nulls; without it the string would end at
  // the first one and be empty, and an empty index is treated as no index. The two indexes differ
  // in a single byte.
  static inline const std::string kOldIndex = std::string("\0\0\0\0\0\0\xf0\x3f\x01\0\0\0", 12);
  static inline const std::string kBuiltIndex = std::string("\0\0\0\0\0\0\xf0\x3f\x02\0\0\0", 12);

  // Passed by reference to the session, so it must stay alive and unchanged while a run is going
  // on.
  SessionParts parts;

  // Counts over the life of the fixture. Tests that run several sessions in one loop set it back
  // to 0 for each round.
  int builds = 0;
  // This and the two fields below describe the latest build; an earlier one is overwritten.
  bool indexExistedAtBuild = false;
  std::string familyFileAtBuild;
  std::string screenAtBuild;
  int charts = 0;
  std::vector<RunSettings> chartSettings;
  // What each chart was asked for.
  struct SeenRequest {
    ChartKind chart;
    bool printRins;
    ListKind list;
    std::string listFile;
  };
  // Grows by one entry per chart, in step with chartSettings and screenAtChart, so the same index
  // in the three vectors means the same chart.
  std::vector<SeenRequest> chartRequests;
  std::vector<std::string> screenAtChart;
  // Row and column at the start of the latest chart, taken before the recorder clears the screen.
  std::pair<int, int> cursorAtChart;
  // Outcomes are taken from the front, one per chart call. Once it is empty, charts report
  // Finished.
  std::deque<ChartOutcome> chartSteps;
  std::optional<Failure> chartFailure;
  // Empty until a chart is made to fail, so a test checks it for null before asking whether it is
  // open.
  std::unique_ptr<TextFile> chartFile;
};

// The status is 0 for an abort after a failure as well as for a normal quit. The two are told
// apart by the screen, which an abort keeps so that the report stays readable.
void expectEnd(const ProgramExit& exit, ProgramExit::Screen screen) {
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.screen, screen);
}

// Blank means without text: colours left on empty cells do not count.
bool screenIsBlank(const ScreenModel& screen) {
  for (int r = 1; r <= kScreenRows; ++r) {
    if (!trimmedRow(screen, r).empty()) return false;
  }
  return true;
}

// ---- start-up and the directory

TEST_F(SessionTest, StartsWithTheBannerAndTheDirectoryPrompt) {
  // The script is empty, so the session stops at its first wait for a key, with the cursor still
  // in the directory field.
  runUntilWaiting();
  EXPECT_EQ(row(1), at(35, "TREVOL.EXE"));
  EXPECT_EQ(row(2), at(28, "Version 3.3b, 10 Jun 1996"));
  EXPECT_EQ(row(3).substr(0, 16), at(16, "T"));
  EXPECT_NE(row(3).find("TREVOL project"), std::string::npos);
  for (int r : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(rowColour(r), "") << "row " << r;
  for (int r : {4, 5, 6}) EXPECT_EQ(row(r), "") << "row " << r;
  EXPECT_EQ(row(7), at(15, kPrompt));
  EXPECT_EQ(rowColour(7), kPromptColours);
  EXPECT_EQ(console_.screen().row(), 7);
  // The prompt is 37 characters long and two blanks follow it, so the answer starts at column 15 +
  // 37 + 2 = 54.
  EXPECT_EQ(console_.screen().column(), 15 + static_cast<int>(kPrompt.size()) + 2);
  EXPECT_EQ(printer_.bytes(), "") << "nothing goes to the printer at start-up";
  EXPECT_EQ(printer_.opens(), 0);
}

TEST_F(SessionTest, AWrongDirectoryIsReportedAsPathNotFoundWithTheReenterOrQuitChoice) {
  // A name inside the temporary directory that is not created, so it is certain not to exist.
  const std::string missing = dir_.file("x");
  console_.typeLine(missing);
  runUntilWaiting();

  EXPECT_EQ(row(7), at(15, kPrompt + "  " + missing));
  EXPECT_EQ(row(8), diagnosticLine(162, 76));
  // The helper's line is also checked against blanks written out by hand: 5 + 9 + 4 = 18
  // characters. A change of spacing made in the helper and the program alike would still show
  // here.
  EXPECT_EQ(console_.screen().rowText(8).substr(0, 18), " 162 " + std::string(9, ' ') + " 76 ");
  EXPECT_EQ(row(9), "");
  EXPECT_EQ(row(10), at(15, "Path " + missing + "/ not found"));
  // The path starts after "Path ", at 15 + 5 = 20. Its coloured part is one longer than what was
  // typed because the session adds the separator.
  EXPECT_EQ(rowColour(10), colours({{20, static_cast<int>(missing.size()) + 1}}));
  // What failed, on a row of its own; a path too long for the row loses its
  // start, never the file's name or the reason.
  const std::string whatFailed = "/x/indiv2.dat: No such file or directory";
  // The test counts on the row being shortened. The text around the temporary directory's path
  // takes 18 + 40 = 58 characters, so a directory path of 21 or fewer would fit in 79 and no dots
  // would appear.
  EXPECT_EQ(row(11).substr(0, 21), "Could not look up ...");
  EXPECT_EQ(row(11).substr(row(11).size() - whatFailed.size()), whatFailed);
  EXPECT_LE(row(11).size(), 79u);
  EXPECT_EQ(row(12), "");
  EXPECT_EQ(row(13), at(15, kReenterOrQuit));
  EXPECT_EQ(rowColour(13), kReenterOrQuitColours);
  // The setting takes the directory as typed, separator added, even though the check failed.
  EXPECT_EQ(settings_.pafDirectory, missing + "/");
  EXPECT_FALSE(std::filesystem::exists(missing)) << "nothing is created for a wrong directory";
}

TEST_F(SessionTest, AFileTypedAsTheDirectoryIsAPathNotFound) {
  // A regular file in the middle of a path makes the system answer "Not a directory" rather than
  // "No such file", and the report is expected to pass on that reason.
  dir_.write("f", "not a directory");
  console_.typeLine(dir_.file("f"));
  runUntilWaiting();
  EXPECT_EQ(row(8), diagnosticLine(162, 76));
  EXPECT_EQ(row(10), at(15, "Path " + dir_.file("f") + "/ not found"));
  EXPECT_EQ(row(11), "Could not look up " + dir_.file("f") + "/indiv2.dat: Not a directory");
  EXPECT_EQ(row(13), at(15, kReenterOrQuit));
  // The file's content is read back to show that the failed check neither replaced nor emptied it.
  EXPECT_EQ(dir_.read("f"), "not a directory");
}

// A GEDCOM file typed at the first prompt, or a directory of GEDCOM files
// without PAF data: a row under the choice gives the command that imports
// it. Neither a PAF file beside the GEDCOM file nor another file gets one.
TEST_F(SessionTest, AGedcomFileOrADirectoryOfThemGetsARowWithTheImportCommand) {
  // Files are named relative to the temporary directory and written empty, so the hint rests on
  // names and not on content. That is also why an empty individual file is enough to suppress it.
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string typed;     // in the temporary directory
    bool dataNotFound;     // or the path-not-found report
    std::string hintFile;  // empty: no row
    bool pasted = false;   // typed in quotes with blanks after, as a pasted path comes
  };
  // Sixty characters make the row too long wherever the temporary directory lies: the fixed start
  // takes 31, and this name, the file and " DIR" take 75 more, which is 106 against a limit of 79.
  const std::string deep = std::string(60, 'g');
  const Case cases[] = {
      {"a GEDCOM file", {"ROYALS.GED"}, "ROYALS.GED", false, "ROYALS.GED"},
      {"a GEDCOM file pasted", {"ROYALS.GED"}, "ROYALS.GED", false, "ROYALS.GED", true},
      {"a file of another kind pasted", {"notes.txt"}, "notes.txt", false, "", true},
      {"a directory of GEDCOM files", {"tree/b.ged", "tree/a.ged", "tree/notes.txt"}, "tree", true, "tree/a.ged"},
      {"a directory with an empty individual file", {"tree/a.ged", "tree/indiv2.dat"}, "tree", true, ""},
      {"a directory with a name file", {"tree/a.ged", "tree/NAME2.DAT"}, "tree", true, ""},
      {"a file of another kind", {"notes.txt"}, "notes.txt", false, ""},
      {"a path too long for the row", {deep + "/ROYALS.GED"}, deep, true, deep + "/ROYALS.GED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so that files of an earlier case cannot change which hint is
    // given.
    testing::TempDir paf;
    for (const std::string& file : c.files) {
      // Case files may lie in a subdirectory, which has to exist before the write. For a file
      // directly in the temporary directory this call finds the directory there and does nothing.
      std::filesystem::create_directories(std::filesystem::path(paf.file(file)).parent_path());
      paf.write(file, "");
    }
    console_.typeLine(c.pasted ? "'" + paf.file(c.typed) + "'  " : paf.file(c.typed));
    // Q ends the session at the choice and K answers keep-or-erase, so run() returns normally. The
    // choice and its hint are still on the screen at that last key.
    press("Q");
    press("K");
    run();
    const ScreenModel& screen = atLastKey();
    // The typed path may wrap: the rows are found by what they hold.
    int reenterOrQuit = 1;
    while (reenterOrQuit < kScreenRows && trimmedRow(screen, reenterOrQuit) != at(15, kReenterOrQuit)) ++reenterOrQuit;
    // The search stops at the last row when nothing matches. The choice may not stand on that row
    // either, because the hint is read from the row below it.
    ASSERT_LT(reenterOrQuit, kScreenRows) << screen.text();
    EXPECT_EQ(screen.text().find("PAF data not found in") != std::string::npos, c.dataNotFound) << screen.text();
    const std::string hint = trimmedRow(screen, reenterOrQuit + 1);
    if (c.hintFile.empty()) {
      EXPECT_EQ(hint, "");
      continue;
    }
    const std::string command = "trevol-import " + paf.file(c.hintFile) + " DIR";
    // A row shorter than 79 characters must hold the whole command. One of 79 is taken as
    // shortened: it loses the start of the path but keeps the file's name and the DIR argument.
    if (hint.size() < 79) {
      EXPECT_EQ(hint, "GEDCOM, not PAF: " + command);
    } else {
      EXPECT_EQ(hint.size(), 79u);
      EXPECT_TRUE(hint.starts_with("GEDCOM, not PAF: trevol-import ...")) << hint;
      EXPECT_TRUE(hint.ends_with("/ROYALS.GED DIR")) << hint;
    }
  }
}

TEST_F(SessionTest, ReenterAfterAWrongDirectoryAsksOnTheNextLineAndGoesOn) {
  withData();
  withIndex();
  console_.typeLine(dir_.file("x"));
  // x and the function key are no answers and must be passed over; R is the first key that counts.
  press("x~R");
  console_.typeLine(dir_.path());
  runUntilWaiting();

  // The choice stands on row 13 and the new prompt directly below it, without a cleared screen or
  // a second banner.
  EXPECT_EQ(row(14), at(15, kPrompt + "  " + dir_.path()));
  EXPECT_EQ(rowColour(14), kPromptColours);
  EXPECT_EQ(row(16), at(15, "There is an existing index file for " + dir_.path()));
  EXPECT_EQ(settings_.pafDirectory, dir_.withSeparator());
  EXPECT_EQ(settings_.individualFile, dir_.file("indiv2.dat"));
}

TEST_F(SessionTest, QuitAfterAWrongDirectoryTerminatesAndAsksKeepOrErase) {
  console_.typeLine(dir_.file("x"));
  press("Q");
  press("xK");
  expectEnd(run(), ProgramExit::Screen::Clear);

  // The end clears the console, so the texts are looked up in the screen as it was when K was
  // read.
  const ScreenModel& screen = atLastKey();
  EXPECT_EQ(trimmedRow(screen, 13), at(15, kReenterOrQuit));
  EXPECT_EQ(trimmedRow(screen, 14), "");
  EXPECT_EQ(trimmedRow(screen, 15), at(20, "User Terminated......."));
  EXPECT_EQ(trimmedRow(screen, 16), "");
  EXPECT_EQ(trimmedRow(screen, 17), at(17, kKeepOrErase));
  EXPECT_EQ(rowColours(screen, 17), kKeepOrEraseColours);
  EXPECT_TRUE(screenIsBlank(console_.screen())) << "the end clears the screen";
}

// One way for a directory to lack PAF data. A file named here is created empty, since a
// zero-length individual file counts as no data.
struct MissingData {
  const char* what;
  const char* existingFile;  // nullptr: none
};

class SessionDataNotFound : public SessionTest, public ::testing::WithParamInterface<MissingData> {};

TEST_P(SessionDataNotFound, ShowsTheScreenAndLeavesTheUsersFilesAsTheyWere) {
  const MissingData& c = GetParam();
  if (c.existingFile != nullptr) dir_.write(c.existingFile, "");
  console_.typeLine(dir_.path());
  // The function key and x are ignored before Q is accepted.
  press("~xQ");
  press("E");  // no index has been named yet: nothing to erase
  expectEnd(run(), ProgramExit::Screen::Clear);

  const ScreenModel& screen = atLastKey();
  EXPECT_EQ(trimmedRow(screen, 8), "");
  EXPECT_EQ(trimmedRow(screen, 9), at(15, "PAF data not found in " + dir_.withSeparator()));
  // The first pair covers "PAF" and the blank after it. The directory starts after the 22
  // characters of the message, at 15 + 22 = 37.
  EXPECT_EQ(rowColours(screen, 9), colours({{15, 4}, {37, static_cast<int>(dir_.withSeparator().size())}}));
  EXPECT_EQ(trimmedRow(screen, 10), "");
  EXPECT_EQ(trimmedRow(screen, 11), at(15, kReenterOrQuit));
  EXPECT_EQ(rowColours(screen, 11), kReenterOrQuitColours);
  EXPECT_EQ(trimmedRow(screen, 13), at(20, "User Terminated......."));
  EXPECT_EQ(trimmedRow(screen, 15), at(17, kKeepOrErase));

  // The directory is listed in full, so a file created under a name the test did not foresee would
  // be noticed as well.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    left.push_back(entry.path().filename().string());
  }
  if (c.existingFile == nullptr) {
    EXPECT_TRUE(left.empty()) << "the check creates no file";
  } else {
    ASSERT_EQ(left, std::vector<std::string>{c.existingFile}) << "the user's file stays";
    EXPECT_EQ(std::filesystem::file_size(dir_.file(c.existingFile)), 0u);
  }
  // An erase with no index named must do nothing, and the setting stays empty because the index is
  // named only after the data file has been found.
  EXPECT_EQ(settings_.indexFile, "");
}

// The field `what` becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Cases, SessionDataNotFound,
                         ::testing::Values(MissingData{"NoIndividualFile", nullptr},
                                           MissingData{"ZeroLengthIndividualFile", "indiv2.dat"},
                                           MissingData{"ZeroLengthUpperCaseFile", "INDIV2.DAT"}),
                         [](const auto& param) { return std::string(param.param.what); });

TEST_F(SessionTest, AnIndividualFileInAnotherCaseIsFound) {
  withData("INDIV2.DAT");
  console_.typeLine(dir_.path());
  runUntilWaiting();
  EXPECT_EQ(builds, 1) << "no index yet: one is built without asking";
}

TEST_F(SessionTest, ADirectoryTypedWithOrWithoutItsSeparatorNamesTheSameFiles) {
  // Each round has its own console, settings and error handler, so row numbers and settings do not
  // carry over. The disk and the printer are shared.
  for (bool withSeparator : {false, true}) {
    SCOPED_TRACE(withSeparator ? "with separator" : "without separator");
    testing::ScriptedConsole console;
    RunSettings run;
    ErrorHandler handler(console.console(), files_, printer_, run);
    SessionContext session{console.console(), files_, printer_, handler, run};
    withData();
    withIndex();
    console.typeLine(withSeparator ? dir_.withSeparator() : dir_.path());
    // The session is called directly because run() would use the fixture's console and settings
    // instead of those made for this round.
    EXPECT_THROW(runSession(session, run, parts), testing::ScriptExhausted);
    EXPECT_EQ(run.pafDirectory, dir_.withSeparator());
    EXPECT_EQ(run.individualFile, dir_.file("indiv2.dat"));
    EXPECT_EQ(run.indexFile, dir_.file("trevol.idx"));
    EXPECT_EQ(console.row(9), at(15, "There is an existing index file for " + dir_.path()));
  }
}

TEST_F(SessionTest, AnEmptyDirectoryAnswerLooksInTheRootDirectory) {
  // The empty answer leads to the real root directory, which the test does not control, so it is
  // skipped where such a file exists.
  if (std::filesystem::exists("/indiv2.dat")) GTEST_SKIP() << "this machine has /indiv2.dat";
  console_.typeLine("");
  runUntilWaiting();
  EXPECT_EQ(settings_.pafDirectory, "/");
  EXPECT_EQ(settings_.individualFile, "/indiv2.dat");
  EXPECT_EQ(row(9), at(15, "PAF data not found in /"));
}

// ---- what is typed at the directory prompt

// A session over the in-memory disk, HOME /home/anna, with a PAF directory
// (data and an index) in each directory a case may name.
class TypedDirectoryTest : public ::testing::Test, protected testing::MemoryDiskSession {
 protected:
  // Nothing is recorded here: these tests look at the settings and the screen, and the parts only
  // have to be callable.
  TypedDirectoryTest() {
    parts.buildIndex = [](SessionContext&) {};
    parts.descendantChart = [](SessionContext&, ChartRequest) { return ChartResult{ChartOutcome::Finished, {}}; };
    parts.ahnentafelChart = [](SessionContext&, ChartRequest, const IndexReader&) {
      return ChartResult{ChartOutcome::Finished, {}};
    };
  }

  // Gives a directory what the session needs to reach the existing-index question: a data file
  // that is not empty and an index that is not empty. The test can then read the directory back
  // from that screen.
  void withPafDirectory(const std::string& directory) {
    disk.makeDirectory(directory);
    disk.writeFile(directory + "/indiv2.dat", std::string(2 * 92, '\0'));
    disk.writeFile(directory + "/trevol.idx", std::string(12, '\1'));
  }

  ProgramExit run() { return runSession(context_, settings_, parts); }

  testing::HomeVariable home_{"/home/anna"};
  SessionParts parts;
};

// What the user types is what is used, byte for byte, read as a user
// expects: "~" is the home directory, the quotes or blanks around a pasted
// path go when only without them it names a directory, a path one byte
// longer than a sibling's names its own directory, and a non-ASCII name is
// used in the terminal's UTF-8 and shown in the code page.
TEST_F(TypedDirectoryTest, TheDirectoryTypedIsTheOneUsed) {
  // The sibling's path is 6 + 249 = 255 bytes long and the other one 256. A path cut at 255 bytes
  // would silently name the sibling, and since both get a PAF directory, only the settings would
  // show the mistake.
  const std::string sibling = "/data/" + std::string(249, 'p');
  const std::string longer = sibling + "q";
  for (const std::string& directory :
       {std::string("/home"), std::string("/home/anna"), std::string("/data"), sibling, longer}) {
    disk.makeDirectory(directory);
  }
  for (const char* directory : {"/home/anna/paf", "/data/paf", "/data/My PAF", "/data/Caf\xC3\xA9",
                                "/data/\xE2\x82\xAC"
                                "uro",
                                "/data/\xE9t\xE9"}) {
    withPafDirectory(directory);
  }
  withPafDirectory(longer + "/paf");
  withPafDirectory(sibling + "/paf");
  struct Case {
    std::string typed;
    std::string used;
    std::string shown;  // on the existing-index line; empty: too long to look at there
  };
  // In the shown form an accented e is the single byte 82 of the code page. The euro sign has no
  // place there, so its three bytes become one question mark, and a lone E9 byte, which is not
  // valid UTF-8, becomes one too. The used form keeps the typed bytes.
  const std::vector<Case> cases = {
      {"/data/paf", "/data/paf/", "/data/paf"},
      {"~/paf", "/home/anna/paf/", "/home/anna/paf"},
      {"~/paf/", "/home/anna/paf/", "/home/anna/paf"},
      {"  /data/paf  ", "/data/paf/", "/data/paf"},
      {"'/data/paf'", "/data/paf/", "/data/paf"},
      {"\"/data/My PAF\"", "/data/My PAF/", "/data/My PAF"},
      {"/data/Caf\xC3\xA9", "/data/Caf\xC3\xA9/", "/data/Caf\x82"},
      {"/data/\xE2\x82\xAC"
       "uro",
       "/data/\xE2\x82\xAC"
       "uro/",
       "/data/?uro"},
      {"/data/\xE9t\xE9", "/data/\xE9t\xE9/", "/data/?t?"},
      {longer + "/paf", longer + "/paf/", ""},
      {sibling + "/paf", sibling + "/paf/", ""},
  };
  // The cases run one after the other on the same console, and the existing-index line is expected
  // on row 9 each time, so a new session must start its screen from the top.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    console_.typeTerminalLine(c.typed);
    // The script ends at the existing-index question. By then the directory, the data file and the
    // index have all been named.
    EXPECT_THROW(run(), testing::ScriptExhausted);
    EXPECT_EQ(settings_.pafDirectory, c.used);
    EXPECT_EQ(settings_.individualFile, c.used + "indiv2.dat");
    EXPECT_EQ(settings_.indexFile, c.used + "trevol.idx");
    if (!c.shown.empty()) {
      EXPECT_EQ(console_.row(9), at(15, "There is an existing index file for " + c.shown));
    }
  }
}

// The path field takes a path of the system's length; one byte more is
// refused with a line, the prompt stands again, and the path typed then is
// used. Only then is the directory looked at.
TEST_F(TypedDirectoryTest, APathLongerThanTheSystemTakesIsRefusedAndAskedAgain) {
  withPafDirectory("/data/paf");
  // The first path is 6 + (mostBytes - 5) bytes long, one more than the field takes, so it is the
  // shortest path that must be refused.
  console_.typeTerminalLine("/data/" + std::string(kPathField.mostBytes - 5, 'x')).typeTerminalLine("/data/paf");
  EXPECT_THROW(run(), testing::ScriptExhausted);

  EXPECT_EQ(settings_.pafDirectory, "/data/paf/");
  int refusal = 0;
  // The echo of the long path fills many rows, so the refusal is searched for and the rows after
  // it are checked relative to it.
  for (int r = 1; r <= kScreenRows; ++r) {
    if (console_.row(r) ==
        at(15, "A path takes at most " + std::to_string(kPathField.mostBytes) + " bytes; type it again.")) {
      refusal = r;
    }
  }
  ASSERT_NE(refusal, 0) << console_.screen().text();
  EXPECT_EQ(console_.row(refusal + 1), at(15, kPrompt + "  /data/paf"));
  EXPECT_EQ(rowColours(console_.screen(), refusal + 1), kPromptColours);
  EXPECT_EQ(console_.row(refusal + 3), at(15, "There is an existing index file for /data/paf"));
}

// On the disk of the system: a directory whose name holds a non-ASCII
// letter, deeper than 255 bytes, is found, its index reused and opened at
// the main menu.
TEST_F(SessionTest, ADirectoryWithANonAsciiNameAndAPathLongerThan255BytesIsUsed) {
  // The three nested names add 3 * 91 = 273 bytes, so the path passes 255 bytes however short the
  // temporary directory's own path is. No single name is longer than 90 bytes.
  std::string directory = dir_.path() + "/Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC";
  for (char level : {'a', 'b', 'c'}) directory += "/" + std::string(90, level);
  ASSERT_GT(directory.size(), 255u);
  std::filesystem::create_directories(directory);
  // Files are written straight to the disk with the UTF-8 name, so the session has to find them by
  // exactly the bytes typed.
  for (auto [name, bytes] : {std::pair{"indiv2.dat", std::string(2 * 92, '\0')}, std::pair{"trevol.idx", kOldIndex}}) {
    std::ofstream(directory + "/" + name, std::ios::binary) << bytes;
  }
  console_.typeTerminalLine(directory);
  press("E");
  runUntilWaiting();

  EXPECT_EQ(settings_.pafDirectory, directory + "/");
  EXPECT_EQ(settings_.indexFile, directory + "/trevol.idx");
  EXPECT_EQ(row(1), at(15, kMainMenu)) << "the index at that path was opened again for the main menu";
  EXPECT_EQ(std::filesystem::file_size(directory + "/trevol.idx"), kOldIndex.size());
}

// ---- the index check

TEST_F(SessionTest, AnExistingIndexIsOfferedForReuseWithTheDirectoryWithoutItsSeparator) {
  withData();
  withIndex();
  console_.typeLine(dir_.withSeparator());
  runUntilWaiting();

  EXPECT_EQ(row(8), "");
  EXPECT_EQ(row(9), at(15, "There is an existing index file for " + dir_.path()));
  // The 36 characters of the message before the directory put it at column 15 + 36 = 51. The
  // length is that of the path without the separator that was typed.
  EXPECT_EQ(rowColour(9), colours({{51, static_cast<int>(dir_.path().size())}}));
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(row(11), at(15, kUseExisting));
  EXPECT_EQ(rowColour(11), colours({{20, 1}, {45, 1}}));
  EXPECT_EQ(console_.screen().row(), 11) << "the question's line is not ended";
  EXPECT_EQ(console_.screen().column(), 15 + static_cast<int>(kUseExisting.size()));
}

TEST_F(SessionTest, ReuseKeepsTheIndexAndCreateRebuildsIt) {
  struct Case {
    const char* keys;
    int builds;
    // A reference is enough because the two index strings are static and outlive the cases.
    const std::string& index;
  };
  // The keys that are no answer come first in both cases. The first also shows that a lower-case e
  // is accepted, and that the choice alone decides whether the builder runs.
  for (const Case& c : {Case{"x~e", 0, kOldIndex}, Case{"zC", 1, kBuiltIndex}}) {
    SCOPED_TRACE(c.keys);
    builds = 0;
    testing::ScriptedConsole console;
    RunSettings run;
    ErrorHandler handler(console.console(), files_, printer_, run);
    SessionContext session{console.console(), files_, printer_, handler, run};
    withData();
    withIndex();
    console.typeLine(dir_.path());
    // Q at the main menu ends the session without the keep-or-erase question, so the index on the
    // disk is what the choice left there.
    console.press(c.keys).press("Q");
    expectEnd(runSession(session, run, parts), ProgramExit::Screen::Clear);
    EXPECT_EQ(builds, c.builds);
    EXPECT_EQ(dir_.read("trevol.idx"), c.index);
    EXPECT_EQ(trimmedRow(console.atWait(console.waitCount() - 1), 1), at(15, kMainMenu));
  }
}

TEST_F(SessionTest, AMissingOrZeroLengthIndexIsBuiltWithoutAsking) {
  for (bool zeroLength : {false, true}) {
    SCOPED_TRACE(zeroLength ? "zero-length index" : "no index");
    builds = 0;
    testing::ScriptedConsole console;
    RunSettings run;
    ErrorHandler handler(console.console(), files_, printer_, run);
    SessionContext session{console.console(), files_, printer_, handler, run};
    // The build of the first round wrote an index, which would otherwise be offered for reuse in
    // the second.
    std::filesystem::remove(dir_.file("trevol.idx"));
    withData();
    if (zeroLength) dir_.write("trevol.idx", "");
    console.typeLine(dir_.path()).press("Q");
    expectEnd(runSession(session, run, parts), ProgramExit::Screen::Clear);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(indexExistedAtBuild) << "a zero-length index is deleted before the build";
    EXPECT_EQ(screenAtBuild.find("existing"), std::string::npos);
    // The index and the family file must both be named before the builder is called, since it gets
    // nothing but the context to find them.
    EXPECT_EQ(run.indexFile, dir_.file("trevol.idx"));
    EXPECT_EQ(familyFileAtBuild, dir_.file("marr2.dat")) << "the build reads the family file";
  }
}

TEST_F(SessionTest, AnIndexThatCannotBeCheckedCanOnlyEndTheProgram) {
  withData();
  // A directory under the index's name makes the check itself fail, which is different from an
  // index that is missing or empty and would simply be built.
  std::filesystem::create_directory(dir_.file("trevol.idx"));
  console_.typeLine(dir_.path());
  // R is refused with a second report, because Retry helps with printer faults only, and A then
  // ends the program. The report stays on the screen.
  press("RA");
  expectEnd(run(), ProgramExit::Screen::Keep);
  EXPECT_EQ(row(8), diagnosticLine(170, 75));
  EXPECT_EQ(row(9), kUnknownError);
  EXPECT_EQ(row(10), "Could not use " + dir_.file("trevol.idx") + ": not a regular file");
  EXPECT_EQ(row(12), kAbortOrRetry);
  EXPECT_EQ(row(13), diagnosticLine(100, 20));
  EXPECT_EQ(row(15), kNothingToRetry);
  EXPECT_EQ(builds, 0);
}

// ---- the main menu

TEST_F(SessionTest, TheMainMenuScreenWithTheTextListAnnouncement) {
  toMainMenu();
  press("DYY");
  press("T");
  // The line is typed at the any-key pause: its characters are echoed after the prompt and it
  // takes Enter to go on. The text has no effect on the list's name.
  console_.typeLine("typed text is not used");
  chartSteps.push_back(ChartOutcome::QuitProgram);
  expectEnd(run(), ProgramExit::Screen::Clear);

  const ScreenModel& screen = atLastKey();  // the Enter of the any-key line
  const std::string list = dir_.file("DECLST00.DAT");
  // Text and colours of rows 1 to 8 in order. The columns are again those of the screen: the
  // list's name follows 30 characters printed from column 13, hence 43.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {at(15, kMainMenu), colours({{16, 1}, {38, 1}})},
      {"", ""},
      {at(13, "Do you want to print RIN numbers on the chart [Y/N] ?"), colours({{60, 1}})},
      {at(13, "Do you want to save RIN numbers to disk file [Y/N] ?"), colours({{59, 1}})},
      {at(13, "Do you want a <T>ext or a <F>ocus file ?"), colours({{28, 1}, {40, 1}})},
      {"", ""},
      {at(13, "Your RIN list will be save in " + list), colours({{43, static_cast<int>(list.size())}})},
      {at(13, "Press any key to continue ...typed text is not used"), ""},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    int r = static_cast<int>(i) + 1;
    EXPECT_EQ(trimmedRow(screen, r), expected[i].first) << "row " << r;
    EXPECT_EQ(rowColours(screen, r), expected[i].second) << "row " << r;
  }
  EXPECT_EQ(trimmedRow(screen, 9), "");
  EXPECT_TRUE(dir_.exists("DECLST00.DAT"));
  EXPECT_EQ(dir_.read("DECLST00.DAT"), "");
  ASSERT_EQ(charts, 1);
  // The text of a blank screen is just the 24 line breaks between its rows.
  EXPECT_EQ(screenAtChart[0], std::string(24, '\n')) << "the descendant chart starts on a clear screen";
}

// The keys begin at the main menu, and the remaining fields say what the chart must be asked for.
// An empty listFile means that no list was announced, as for a focus file, and then there is no
// any-key pause to answer.
struct MenuCase {
  const char* what;
  const char* keys;  // after the directory and the reuse of the index
  ChartKind chart;
  bool printRins;
  bool saveRins;
  ListKind list;
  const char* listFile;  // "" when none
};

// GoogleTest finds these overloads by argument type and uses them to print a parameter. Otherwise
// it would dump the struct's bytes, including pointer values that change from run to run.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.what; }
void PrintTo(const MissingData& c, std::ostream* os) { *os << c.what; }

class SessionMainMenu : public SessionTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(SessionMainMenu, SetsTheChartAndRinOptionsFromTheAcceptedKeys) {
  const MenuCase& c = GetParam();
  toMainMenu();
  // With number 00 taken, a descendant list must be given the next number, 01. The Ahnentafel list
  // has its own prefix and still starts at 00.
  dir_.write("DECLST00.DAT", " 3 \r\n");  // an earlier list is never overwritten
  press(c.keys);
  // Only a named text list is followed by the any-key pause. An Enter scripted in the other cases
  // would be left over and fail the check on unread keys at the end.
  if (*c.listFile != '\0') console_.typeLine("");
  chartSteps.push_back(ChartOutcome::QuitProgram);
  expectEnd(run(), ProgramExit::Screen::Clear);

  ASSERT_EQ(charts, 1);
  const RunSettings& seen = chartSettings[0];
  const SeenRequest& asked = chartRequests[0];
  EXPECT_EQ(asked.chart, c.chart);
  EXPECT_EQ(asked.printRins, c.printRins);
  EXPECT_EQ(asked.list != ListKind::None, c.saveRins);
  EXPECT_EQ(asked.list, c.list);
  EXPECT_EQ(asked.listFile, *c.listFile == '\0' ? "" : dir_.file(c.listFile));
  if (*c.listFile != '\0') {
    EXPECT_EQ(dir_.read(c.listFile), "");
  }
  EXPECT_EQ(seen.nameFile, dir_.file("name2.dat"));
  EXPECT_EQ(seen.familyFile, dir_.file("marr2.dat"));
  EXPECT_EQ(dir_.read("DECLST00.DAT"), " 3 \r\n");
  EXPECT_EQ(dir_.exists("AHNLST00.DAT"), std::string(c.listFile) == "AHNLST00.DAT");
  EXPECT_FALSE(dir_.exists("IFOCUS00.DAT")) << "a focus file is named when the chart starts";
  // Every scripted key must have been read. This shows that the ignored keys were really taken and
  // passed over, and that no question was skipped.
  EXPECT_EQ(console_.backend().keysLeft(), 0u);
}

// In "x1 ~dQ~n abc~yx~T" the accepted keys are d, n, y and T, one per question. The Q after d is
// ignored, because it means quit at the main menu but is no answer to a yes-or-no question.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionMainMenu,
    ::testing::Values(MenuCase{"DescendantTextList", "DYYT", ChartKind::Descendant, true, true,
                               ListKind::DescendantList, "DECLST01.DAT"},
                      MenuCase{"AhnentafelTextList", "anyt", ChartKind::Ahnentafel, false, true,
                               ListKind::AhnentafelList, "AHNLST00.DAT"},
                      MenuCase{"FocusFile", "dyYF", ChartKind::Descendant, true, true, ListKind::Focus, ""},
                      MenuCase{"NoSavingSkipsTheTextOrFocusQuestion", "AYn", ChartKind::Ahnentafel, true, false,
                               ListKind::None, ""},
                      MenuCase{"IgnoredKeysAtEveryQuestion", "x1 ~dQ~n abc~yx~T", ChartKind::Descendant, false, true,
                               ListKind::DescendantList, "DECLST01.DAT"},
                      MenuCase{"IgnoredKeysAtTextOrFocus", "aNyx~ 7aT", ChartKind::Ahnentafel, false, true,
                               ListKind::AhnentafelList, "AHNLST00.DAT"}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(SessionTest, NoToSavingLeavesTheCursorAfterTheSaveQuestion) {
  toMainMenu();
  press("AYN");
  runUntilWaiting();
  ASSERT_EQ(charts, 1);
  const std::string question = "Do you want to save RIN numbers to disk file [Y/N] ? ";
  // The blank that ends the question is left off for the comparison with the screen's text, while
  // the cursor check below counts it: 13 + 53 = column 66 on row 4.
  EXPECT_NE(screenAtChart[0].find(at(13, question.substr(0, question.size() - 1))), std::string::npos);
  EXPECT_EQ(screenAtChart[0].find("<T>ext"), std::string::npos);
  EXPECT_EQ(cursorAtChart, std::make_pair(4, 13 + static_cast<int>(question.size())));
}

TEST_F(SessionTest, QuitAtTheMainMenuEndsAtOnceWithoutKeepOrErase) {
  toMainMenu();
  // If the session asked keep-or-erase here, it would run out of keys and throw, so the normal
  // return already shows that the question was not put.
  press("xq");
  expectEnd(run(), ProgramExit::Screen::Clear);
  EXPECT_TRUE(screenIsBlank(console_.screen()));
  EXPECT_EQ(trimmedRow(atLastKey(), 1), at(15, kMainMenu));
  EXPECT_EQ(charts, 0);
  EXPECT_EQ(dir_.read("trevol.idx"), kOldIndex);
}

// ---- the end-of-run menu and keep-or-erase

TEST_F(SessionTest, TheEndOfRunMenuAndQuitWithKeep) {
  toMainMenu();
  press("ANN");
  press("~xQ");
  press("K");
  expectEnd(run(), ProgramExit::Screen::Clear);

  // The last four waits read F1, x, Q and K, so this is the screen when x was read: the menu,
  // unchanged by the function key before it.
  const ScreenModel& menu = console_.atWait(console_.waitCount() - 3);
  EXPECT_EQ(trimmedRow(menu, 1), "chart");
  EXPECT_EQ(trimmedRow(menu, 2), "");
  EXPECT_EQ(trimmedRow(menu, 3), "");
  // The untrimmed row is used because the line ends in blanks: 16 columns of margin and 16
  // characters of text make 32.
  EXPECT_EQ(menu.rowText(4).substr(0, 32), at(17, "Do you wish :   "));
  EXPECT_EQ(trimmedRow(menu, 5), at(17, "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"));
  EXPECT_EQ(rowColours(menu, 5), colours({{18, 1}, {37, 1}, {60, 1}}));

  const ScreenModel& keep = atLastKey();
  EXPECT_EQ(trimmedRow(keep, 1), "") << "the menu's key clears the screen";
  EXPECT_EQ(trimmedRow(keep, 2), at(17, kKeepOrErase));
  EXPECT_EQ(rowColours(keep, 2), kKeepOrEraseColours);
  EXPECT_EQ(dir_.read("trevol.idx"), kOldIndex);
}

TEST_F(SessionTest, EraseDeletesTheIndexFile) {
  toMainMenu();
  press("ANNQ");
  press("xe");
  expectEnd(run(), ProgramExit::Screen::Clear);
  EXPECT_FALSE(dir_.exists("trevol.idx"));
  EXPECT_TRUE(dir_.exists("indiv2.dat"));
}

TEST_F(SessionTest, SameDatabaseRepeatsTheDataFileCheckAndOffersTheIndexAgain) {
  toMainMenu();
  press("ANN");
  // The session goes back to the data check without asking for the directory, so the next wait is
  // the existing-index question, now without the banner above it.
  press("s");
  runUntilWaiting();
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), at(15, "There is an existing index file for " + dir_.path()));
  EXPECT_EQ(row(4), at(15, kUseExisting));
  EXPECT_EQ(builds, 0);
}

TEST_F(SessionTest, NewDatabaseAsksForTheDirectoryAgainOnAClearedScreen) {
  toMainMenu();
  press("ANN");
  press("n");
  runUntilWaiting();
  for (int r : {1, 2, 3}) EXPECT_EQ(row(r), "") << "row " << r;
  EXPECT_EQ(row(4), at(15, kPrompt));
  // The directory is emptied on leaving it, but the index name stays, since a later erase still
  // refers to the index last named.
  EXPECT_EQ(settings_.pafDirectory, "");
  EXPECT_EQ(settings_.indexFile, dir_.file("trevol.idx")) << "kept until the next index check";
}

TEST_F(SessionTest, EraseAfterQuittingALaterDirectoryDeletesTheIndexLastNamed) {
  testing::TempDir empty;
  toMainMenu();
  // The second N leaves the first database after A, N and N have run a chart, so the sequence is
  // A, N, N at the main menu and N at the end-of-run menu.
  press("ANNN");
  console_.typeLine(empty.path());
  // No index was named in the second directory, because it has no data. Erase therefore removes
  // the index of the first one, although the session has already left it.
  press("QE");
  expectEnd(run(), ProgramExit::Screen::Clear);
  EXPECT_FALSE(dir_.exists("trevol.idx"));
  EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
}

// ---- one run per PAF directory

// Whether another run could take the directory now; a second lock in the
// same process competes as a second run does.
bool lockedByTheSession(const std::string& directory) {
  // The probe lasts for this call only. It must not go on holding a directory that turns out to be
  // free, because the session under test may take it next.
  DirectoryLock other;
  // Only InUse counts as locked; a lock that fails for another reason gives false.
  return other.tryAcquire(directory) == DirectoryLock::Result::InUse;
}

TEST_F(SessionTest, ADirectoryHeldByAnotherRunIsReportedWithTheReenterOrQuitChoice) {
  struct Case {
    const char* keys;
    int row;  // what the choice brings, and where
    std::string after;
  };
  // After Q the session waits at keep-or-erase, and after R at the directory prompt. Both cases
  // therefore end with the script exhausted, and the rows can be read from the live screen.
  const Case cases[] = {{"xQ", 13, at(20, "User Terminated.......")}, {"R", 12, at(15, kPrompt)}};
  withData();
  withIndex();
  // Held until the end of the test, so both sessions below meet the same competing run.
  DirectoryLock otherRun;
  ASSERT_EQ(otherRun.tryAcquire(dir_.path()), DirectoryLock::Result::Held);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::ScriptedConsole console;
    RunSettings run;
    ErrorHandler handler(console.console(), files_, printer_, run);
    SessionContext session{console.console(), files_, printer_, handler, run};
    console.typeLine(dir_.path());
    for (char key : std::string_view(c.keys)) console.press(std::string_view(&key, 1));
    EXPECT_THROW(runSession(session, run, parts), testing::ScriptExhausted);

    EXPECT_EQ(console.row(8), "");
    const std::string directory = dir_.withSeparator();
    EXPECT_EQ(console.row(9), at(15, "PAF directory " + directory + " is in use by another run"));
    // The directory follows "PAF directory ", 14 characters from column 15, so its colour starts
    // at 29.
    EXPECT_EQ(rowColours(console.screen(), 9), colours({{29, static_cast<int>(directory.size())}}));
    EXPECT_EQ(console.row(10), "");
    EXPECT_EQ(console.row(11), at(15, kReenterOrQuit));
    EXPECT_EQ(rowColours(console.screen(), 11), kReenterOrQuitColours);
    EXPECT_EQ(console.row(c.row), c.after);
  }
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(charts, 0);
  EXPECT_EQ(dir_.read("trevol.idx"), kOldIndex) << "the other run's index is not touched";
}

TEST_F(SessionTest, ReenterAfterADirectoryInUseGoesOnInAnotherDirectory) {
  withData();
  DirectoryLock otherRun;
  ASSERT_EQ(otherRun.tryAcquire(dir_.path()), DirectoryLock::Result::Held);
  testing::TempDir second;
  // The second directory has data but no index, so going on there leads straight to a build, which
  // the count below confirms.
  second.write("indiv2.dat", std::string(2 * 92, '\0'));
  console_.typeLine(dir_.path());
  press("R");
  console_.typeLine(second.path());
  runUntilWaiting();
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(settings_.pafDirectory, second.withSeparator());
  EXPECT_EQ(settings_.indexFile, second.file("trevol.idx"));
}

TEST_F(SessionTest, TheLockIsHeldWhileTheRunWorksInTheDirectoryAndGivenUpWhenItLeaves) {
  testing::TempDir second;
  second.write("indiv2.dat", std::string(2 * 92, '\0'));
  std::vector<std::pair<bool, bool>> heldAtChart;  // first directory, second directory
  // The locks are probed from inside the chart, while the session is at work. The lambda captures
  // locals by reference, which holds because the session ends before the test does.
  parts.ahnentafelChart = [&](SessionContext& c, ChartRequest r, const IndexReader&) {
    heldAtChart.emplace_back(lockedByTheSession(dir_.path()), lockedByTheSession(second.path()));
    return chart(c, ChartKind::Ahnentafel, r);
  };
  toMainMenu();
  press("ANN");
  press("S");  // the same database keeps the lock
  press("E");
  press("ANN");
  press("N");  // a new database gives it up
  // The write happens now, before the run starts, although it stands between scripted keys. It
  // gives the second directory an index, so the E below answers a reuse question.
  second.write("trevol.idx", kOldIndex);
  console_.typeLine(second.path());
  press("E");
  press("ANN");
  press("QK");
  expectEnd(run(), ProgramExit::Screen::Clear);

  // The three charts run before S, after S and after N. The first directory stays locked through
  // the first two and is free in the third, when the second one is locked instead.
  const std::vector<std::pair<bool, bool>> expected = {{true, false}, {true, false}, {false, true}};
  EXPECT_EQ(heldAtChart, expected);
  EXPECT_FALSE(lockedByTheSession(second.path())) << "the end of the program gives the lock up";
}

// Keys from a script; before the key wait given, another run takes the
// directory.
class TakeOverBackend final : public ConsoleBackend {
 public:
  TakeOverBackend(std::size_t wait, std::string directory) : wait_(wait), directory_(std::move(directory)) {}
  Key waitKey(const ScreenModel& screen) override {
    // The waits recorded so far are compared with the given number, so the lock is tried once,
    // just before the key that follows that many waits is read.
    if (keys.waits().size() == wait_) taken = otherRun_.tryAcquire(directory_) == DirectoryLock::Result::Held;
    return keys.waitKey(screen);
  }
  // The screen as it stood before the end cleared it.
  void screenChanged(const ScreenModel& screen) override {
    // Blank screens are skipped, so the clearing at the end does not replace the last screen that
    // had text.
    if (!screenIsBlank(screen)) lastShown = screen;
  }

  testing::ScriptedBackend keys;
  // Stays false if the lock was still held by the session at that moment, or if the wait was not
  // reached.
  bool taken = false;
  ScreenModel lastShown;

 private:
  std::size_t wait_;
  std::string directory_;
  // A member, so the competing run keeps the directory for as long as the backend lives, through
  // the session's erase step.
  DirectoryLock otherRun_;
};

TEST_F(SessionTest, AnIndexInADirectoryAnotherRunHoldsByNowIsKeptAtErase) {
  testing::TempDir empty;
  // Called for the files it writes. The keys it queues go to the fixture's console, which this
  // session does not use; the same keys are typed again below into the backend.
  toMainMenu();
  // The key waits: E, the chart's menu (3), N, the directory line, Q, then
  // the keep-or-erase question.
  const std::size_t keepOrEraseWait = 1 + 3 + 1 + empty.path().size() + 1 + 1;
  TakeOverBackend backend(keepOrEraseWait, dir_.path());
  Console console(backend);
  ErrorHandler handler(console, files_, printer_, settings_);
  SessionContext session{console, files_, printer_, handler, settings_};
  auto type = [&](std::string_view keys) {
    // The cast keeps a byte above 127 from turning into a negative character code.
    for (char key : keys) backend.keys.push(Key::character(static_cast<unsigned char>(key)));
  };
  type(dir_.path());
  // The carriage return ends the directory line. E then reuses the index, A, N and N run one
  // chart, and the last N leaves the database and gives up its lock.
  type("\rEANNN");
  type(empty.path());
  type("\rQE");
  expectEnd(runSession(session, settings_, parts), ProgramExit::Screen::Clear);

  // The lock could be taken only because the session had released it; without this check the test
  // could pass with no competing run at all.
  ASSERT_TRUE(backend.taken) << "the run had left the first directory";
  EXPECT_EQ(dir_.read("trevol.idx"), kOldIndex) << "the other run's index stays";
  int question = 0;
  // The question is searched for in the saved screen because the console is already clear, and the
  // refusal is expected on the row below it.
  for (int r = 1; r <= kScreenRows; ++r) {
    if (trimmedRow(backend.lastShown, r) == at(17, kKeepOrErase)) question = r;
  }
  ASSERT_GT(question, 0);
  EXPECT_EQ(trimmedRow(backend.lastShown, question + 1), at(17, "The index file is kept: another run is using it"));
}

TEST_F(SessionTest, TheChartsReturnToTheMainMenuOrEndTheProgramAtOnce) {
  toMainMenu();
  press("DNN");
  press("ANN");
  // The first chart goes back to the main menu, where A, N and N are read as new choices. The
  // second ends the program with neither the end-of-run menu nor keep-or-erase.
  chartSteps = {ChartOutcome::ChooseAgain, ChartOutcome::QuitProgram};
  expectEnd(run(), ProgramExit::Screen::Clear);
  ASSERT_EQ(charts, 2);
  EXPECT_EQ(chartRequests[0].chart, ChartKind::Descendant);
  EXPECT_EQ(chartRequests[1].chart, ChartKind::Ahnentafel);
  EXPECT_TRUE(screenIsBlank(console_.screen()));
}

// ---- failures that reach the session

TEST_F(SessionTest, AFailureInAChartIsReportedAndRetryIsFailure20UntilAbort) {
  toMainMenu();
  press("DNN");
  chartFailure = Failure(error_code::kDiskFull, StepNumber{540});
  // R is pressed twice to show that refusing a retry does not wear off: each one brings a new
  // report and asks again, until A ends the program.
  press("RRA");
  expectEnd(run(), ProgramExit::Screen::Keep);

  // The chart failed on the screen it had been given: the cleared screen.
  EXPECT_EQ(row(1), diagnosticLine(540, 61));
  EXPECT_EQ(row(2), kUnknownError);
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), kAbortOrRetry);
  // A refused retry takes five rows, so the two reports stand on rows 5 to 9 and 10 to 14, each
  // closed by the question again.
  for (int r : {5, 10}) {
    EXPECT_EQ(row(r), diagnosticLine(100, 20)) << "row " << r;
    EXPECT_EQ(row(r + 1), kUnknownError);
    EXPECT_EQ(row(r + 2), kNothingToRetry);
    EXPECT_EQ(row(r + 4), kAbortOrRetry);
  }
  ASSERT_NE(chartFile, nullptr);
  EXPECT_FALSE(chartFile->isOpen()) << "Abort closes every file";
}

TEST_F(SessionTest, APrinterFaultThatEndsAChartGoesBackToTheMainMenuAfterRetry) {
  toMainMenu();
  press("DNN");
  // A printer fault is the kind Retry can mend. The recorder throws it once, and after R the
  // session is back at the main menu instead of inside the chart.
  chartFailure = Failure(error_code::kPrinterDeviceFault, StepNumber{524});
  press("R");
  press("Q");
  expectEnd(run(), ProgramExit::Screen::Clear);
  const ScreenModel& menu = atLastKey();
  EXPECT_EQ(trimmedRow(menu, 1), at(15, kMainMenu));
  // The last two waits read R and Q, so this one is the screen with the printer's message and the
  // last one is the main menu.
  EXPECT_EQ(trimmedRow(console_.atWait(console_.waitCount() - 2), 2),
            "Device I/O error.  Printer not on line or out of paper.");
}

TEST_F(SessionTest, AnIndexMissingAtTheMainMenuIsReportedThere) {
  // Replaces the recorder that would write an index, so the build returns normally and the fault
  // shows only when the main menu opens the file.
  parts.buildIndex = [](SessionContext&) {};  // a build that left no index
  withData();
  console_.typeLine(dir_.path());
  // This A answers Abort. The index is opened before the menu takes a key, so it is not read as
  // the choice of the Ahnentafel chart, and no chart runs.
  press("A");
  expectEnd(run(), ProgramExit::Screen::Keep);
  EXPECT_EQ(row(1), diagnosticLine(190, 53));
  EXPECT_EQ(row(2), kUnknownError);
  EXPECT_EQ(row(3), "Could not open " + dir_.file("trevol.idx") + ": No such file or directory");
  EXPECT_EQ(row(5), kAbortOrRetry);
  EXPECT_EQ(charts, 0);
}

// ---- with the program's own index builder

TEST_F(SessionTest, TheProgramsBuilderReplacesTheIndexOnCreateAndTheMainMenuFollows) {
  writer::PafDatabase database;
  Rin child = database.addPerson({.surname = "MILLER", .given = {"Anna", "", ""}, .sex = 'F'});
  Rin father = database.addPerson({.surname = "MILLER", .given = {"Jakob", "", ""}, .sex = 'M'});
  Rin mother = database.addPerson({.surname = "BAUER", .given = {"Eva", "", ""}, .sex = 'F'});
  // The marriage has to exist before it can be given to the child, so its result is passed
  // straight on as the child's parents.
  database.setParents(child, database.marry(father, mother));
  database.write(dir_.path());
  // Puts an old index of other content in place, so the session offers the choice and C has
  // something to replace.
  withIndex();

  console_.typeLine(dir_.path());
  press("C");
  // Two lines answered to the builder itself, which asks on the same console; the recorder in the
  // other tests asks nothing.
  console_.typeLine("1").typeLine("5");
  press("Q");
  // The form without parts runs the program's real builder and charts.
  expectEnd(runSession(context_, settings_), ProgramExit::Screen::Clear);

  EXPECT_EQ(trimmedRow(atLastKey(), 1), at(15, kMainMenu));
  std::string index = dir_.read("trevol.idx");
  ASSERT_EQ(index.size(), 3 * kIndexRecordLength) << "the child and both parents";
  // Records have a fixed length and no separators, so record n, counted from 0, starts at n times
  // that length. The size check above keeps the three reads within the string.
  auto record = [&](std::size_t n) {
    return decodeIndexRecord(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(index.data()) + n * kIndexRecordLength, kIndexRecordLength));
  };
  EXPECT_EQ(record(0).rin, child);
  // In Ahnentafel numbering the father of person n has number 2n and the mother 2n + 1. With the
  // child as 1 the parents are 2 and 3, and they follow the child in that order.
  EXPECT_EQ(record(1).ahnentafel, 2.0);
  EXPECT_EQ(record(1).rin, father);
  EXPECT_EQ(record(2).ahnentafel, 3.0);
  EXPECT_EQ(record(2).rin, mother);
}

}  // namespace
}  // namespace trevol
