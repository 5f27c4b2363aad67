#include "charts/descendant_chart.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>

#include "charts/descent_line_output.h"
#include "core/step_numbers.h"
#include "lists/output_file_names.h"
#include "testing/descendant_session.h"
#include "testing/golden_text.h"
#include "testing/people.h"

namespace trevol {
namespace {

using testing::DescendantSession;
using testing::lines;
using testing::person;
using testing::spaces;
using writer::encodePafDate;
using writer::PafDatabase;
using writer::Person;
using writer::Place;

// Three generations, each person of the line married:
//   Johann Georg MILLER (4) x Anna UNKNOWN (5), married 1772
//   Jacob MILLER (2) x Maria Anna KELLER (3), married 1825
//   Peter MILLER (1, the base individual) x Susanna BAUER (6), married 1855
// and Otto SCHMIDT (7), who is not in the index.
PafDatabase threeGenerations() {
  PafDatabase db;
  Person peter = person("Miller", "Peter", "", 'M');
  peter.christening = encodePafDate(1830, 3, 3);
  peter.christeningPlace = {"York", "York", "Pennsylvania", ""};
  peter.burial = encodePafDate(1890);
  peter.burialPlace = {"York", "", "", ""};
  db.addPerson(peter);
  Person jacob = person("Miller", "Jacob", "", 'M');
  jacob.birth = encodePafDate(1801);
  jacob.birthPlace = {"Lancaster", "", "", ""};
  jacob.death = encodePafDate(1870, 1, 12);
  db.addPerson(jacob);
  Person maria = person("Keller", "Maria", "Anna", 'F');
  maria.birth = encodePafDate(1805, 0, 0, writer::DateQualifier::About);
  db.addPerson(maria);
  Person johann = person("Miller", "Johann", "Georg", 'M');
  johann.birth = encodePafDate(1750, 12, 5);
  johann.birthPlace = {"Lancaster", "Lancaster", "Pennsylvania", ""};
  johann.death = encodePafDate(1801);
  johann.deathPlace = {"", "Lancaster", "", ""};
  db.addPerson(johann);
  db.addPerson(person("UNKNOWN", "Anna", "", 'F'));
  Person susanna = person("Bauer", "Susanna", "", 'F');
  susanna.birth = encodePafDate(1832);
  susanna.birthPlace = {"Saint Petersburgh", "Westmoreland Cty", "Pennsylvania Col.", "British America"};
  db.addPerson(susanna);
  db.addPerson(person("Schmidt", "Otto", "", 'M'));

  Link grandparents = db.marry(4, 5, encodePafDate(1772), {"Lancaster", "", "Pennsylvania", ""});
  Link parents = db.marry(2, 3, encodePafDate(1825), {"", "York", "", ""});
  db.marry(1, 6, encodePafDate(1855, 6, 10), {"York", "York", "", "USA"});
  db.setParents(1, parents);
  db.setParents(2, grandparents);
  return db;
}

const std::vector<IndexRecord> kThreeGenerationIndex = {{1, 1, 3}, {2, 2, 2}, {3, 3, 2}, {4, 4, 1}, {5, 5, 1}};

const std::string kTitle = spaces(38) + "The Miller Line";

// The entries and the sentence, as the chart file holds them.
std::vector<std::string> threeGenerationBody() {
  return {
      "     1> Johann Georg  MILLER  (4)",
      spaces(11) + "Born: 5 Dec 1750" + spaces(13) + "Lancaster, Lancaster, Pennsylvania",
      spaces(11) + "Died: 1801" + spaces(19) + ", Lancaster",
      "\r" + spaces(9) + "Spouse:  Anna   ________  (5)",
      spaces(11) + "Marr: 1772" + spaces(19) + "Lancaster, Pennsylvania",
      "",
      "     2> Jacob   MILLER  (2)",
      spaces(11) + "Born: 1801" + spaces(19) + "Lancaster",
      spaces(11) + "Died: 12 Jan 1870" + spaces(12),
      "",
      spaces(9) + "Spouse:  Maria Anna  KELLER  (3)",
      spaces(11) + "Born: Abt 1805" + spaces(15),
      spaces(11) + "Marr: 1825" + spaces(19) + ", York",
      "",
      "     3> Peter   MILLER  (1)",
      spaces(11) + "Chri: 3 Mar 1830" + spaces(13) + "York, York, Pennsylvania",
      spaces(11) + "Buri: 1890" + spaces(19) + "York",
      "",
      spaces(9) + "Spouse:  Susanna   BAUER  (6)",
      spaces(11) + "Born: 1832" + spaces(19) +
          "Saint Petersburgh, Westmoreland Cty, Pennsylvania Col., British America",
      spaces(11) + "Marr: 10 Jun 1855" + spaces(12) + "York, York, USA",
      "",
      "",
      "      Johann Georg  MILLER is the grandfather of Peter   MILLER",
  };
}

// The same lines as the printer receives them: broken after 96 characters.
std::vector<std::string> threeGenerationPrinted() {
  std::vector<std::string> printed;
  for (const std::string& line : threeGenerationBody()) {
    if (line.size() <= 96) {
      printed.push_back(line);
      continue;
    }
    EXPECT_EQ(line.substr(96), "British America");
    printed.push_back(line.substr(0, 96));
    printed.push_back(line.substr(96));
  }
  return printed;
}

class ThreeGenerationChart : public ::testing::Test, public DescendantSession {
 protected:
  ThreeGenerationChart() {
    write(threeGenerations(), kThreeGenerationIndex);
    request_.printRins = true;
  }

  // Picks Johann Georg as the ancestor and Peter as the descendant.
  void pickAncestorAndDescendant() {
    console_.typeLine("4");
    console_.press("Y");
    console_.typeLine("1");
    console_.press("Y");
  }

  // The screen at the first key wait whose cursor row shows the text.
  const ScreenModel& waitShowing(const std::string& text) {
    for (const ScreenModel& wait : console_.backend().waits()) {
      if (testing::trimmedRow(wait, wait.row()).find(text) != std::string::npos) return wait;
    }
    ADD_FAILURE() << "no key wait showed " << text;
    return console_.backend().waits().back();
  }

  ChartOutcome run() {
    ChartOutcome outcome = runChart();
    EXPECT_EQ(console_.backend().keysLeft(), 0u);
    return outcome;
  }
};

TEST_F(ThreeGenerationChart, DiskFileHoldsTitleEntriesAndSentence) {
  pickAncestorAndDescendant();
  console_.press("d");
  console_.typeLine("The Miller Line");
  EXPECT_EQ(run(), ChartOutcome::Finished);

  std::vector<std::string> expected = {kTitle, " "};
  for (const std::string& line : threeGenerationBody()) expected.push_back(line);
  EXPECT_EQ(dir_.read("DESDAT00.DAT"), lines(expected));
  EXPECT_EQ(printer_.bytes(), "");
}

// A chart file replaced by a link while the title is asked is written
// again whole under the next number, and a row after the chart says so;
// the link's target is untouched.
TEST_F(ThreeGenerationChart, AChartFileReplacedByALinkIsWrittenAgainAndSaidSo) {
  dir_.write("other.txt", "another file");
  bool replaced = false;
  console_.backend().watchChanges([&](const ScreenModel& screen) {
    if (replaced || screen.text().find("Enter Title of Chart") == std::string::npos) return;
    replaced = true;
    ASSERT_EQ(::unlink(dir_.file("DESDAT00.DAT").c_str()), 0);
    ASSERT_EQ(::symlink(dir_.file("other.txt").c_str(), dir_.file("DESDAT00.DAT").c_str()), 0);
  });
  pickAncestorAndDescendant();
  console_.press("d");
  console_.typeLine("The Miller Line");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  console_.backend().watchChanges(nullptr);
  ASSERT_TRUE(replaced);

  std::vector<std::string> expected = {kTitle, " "};
  for (const std::string& line : threeGenerationBody()) expected.push_back(line);
  EXPECT_EQ(dir_.read("DESDAT01.DAT"), lines(expected));
  EXPECT_EQ(dir_.read("other.txt"), "another file");
  EXPECT_NE(console_.screen().text().find("DESDAT00.DAT was taken away: all of it is now in "), std::string::npos)
      << console_.screen().text();
}

// Output to both, for either printer: the chart file starts with the
// printer's pitch and spacing, the printer with its whole set-up.
struct BothCase {
  const char* name;
  const char* keys;  // B and the printer type
  const char* readyKey;
  std::string fileHead;
  std::string printerSetUp;
};

// Shown by name in test listings and failures.
void PrintTo(const BothCase& c, std::ostream* out) { *out << c.name; }

class BothOutputs : public ThreeGenerationChart, public ::testing::WithParamInterface<BothCase> {};

TEST_P(BothOutputs, FileAndPrinterCarryTheSameChart) {
  const BothCase& c = GetParam();
  pickAncestorAndDescendant();
  console_.press(c.keys);
  console_.typeLine("The Miller Line");
  console_.press(c.readyKey);  // the printer is ready
  EXPECT_EQ(run(), ChartOutcome::Finished);

  std::vector<std::string> file = {c.fileHead + kTitle, " "};
  for (const std::string& line : threeGenerationBody()) file.push_back(line);
  EXPECT_EQ(dir_.read("DESDAT00.DAT"), lines(file));

  std::vector<std::string> printed = {c.printerSetUp, "", kTitle, ""};
  for (const std::string& line : threeGenerationPrinted()) printed.push_back(line);
  EXPECT_EQ(printer_.bytes(), lines(printed));
}

INSTANTIATE_TEST_SUITE_P(ThreeGenerationChart, BothOutputs,
                         ::testing::Values(BothCase{"LaserPrinter", "Bl", "x", "\x1b(s0p12h0s0b499T\x1b&a5L",
                                                    "\x1b"
                                                    "E\x1b&l0E\x1b(s0p12h0s0b499T\x1b&a5L\x1b&l6D"},
                                           BothCase{"DotMatrixPrinter", "BD", " ",
                                                    "\x1bM\x1b"
                                                    "2",
                                                    "\x1bM\x1b"
                                                    "2\x1bl\x0a"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ThreeGenerationChart, PrinterFaultRetryGoesOnWithTheNextSequence) {
  pickAncestorAndDescendant();
  console_.press("PL");
  console_.typeLine("The Miller Line");
  console_.press(" ");
  console_.press("R");  // Retry after the printer was off line
  printer_.failNextWrites(1);
  EXPECT_EQ(run(), ChartOutcome::Finished);

  // The reset was lost; everything after it arrived.
  std::vector<std::string> printed = {"\x1b&l0E\x1b(s0p12h0s0b499T\x1b&a5L\x1b&l6D", "", kTitle, ""};
  for (const std::string& line : threeGenerationPrinted()) printed.push_back(line);
  EXPECT_EQ(printer_.bytes(), lines(printed));
  const ScreenModel& retry = console_.backend().waits().back();
  EXPECT_EQ(testing::trimmedRow(retry, retry.row() - 1), "Enter <A>bort, or <R>etry");
}

// A printer command's failure may show only when the chart's printer
// output ends, after the last line of descent; Retry has the printer
// resume, and the chart ends.
TEST_F(ThreeGenerationChart, AFailureAtTheEndOfThePrinterOutputIsReportedThereAndRetryResumesThePrinter) {
  pickAncestorAndDescendant();
  console_.press("PL");
  console_.typeLine("The Miller Line");
  console_.press(" ");
  console_.press("R");
  printer_.failNextFinishes(1);
  EXPECT_EQ(run(), ChartOutcome::Finished);

  const ScreenModel& retry = console_.backend().waits().back();
  EXPECT_EQ(testing::trimmedRow(retry, retry.row() - 3), "Device I/O error.  Printer not on line or out of paper.");
  EXPECT_EQ(printer_.resumes(), 1);
  EXPECT_FALSE(printer_.isOpen());
}

// With the printer off line from the start to the end, the first fault is
// like every later one: after Retry its bytes are lost and the chart goes
// on. The first bytes go out with the set-up, after the any-key wait.
// Every write fails, as long as a chart could try: the printer never comes
// on line. The chart reaches the printer only by writing to it, so it is
// never opened on its own.
constexpr int kOffLineForTheWholeChart = 1 << 20;

TEST(DescendantPrinterOffLine, TheFirstPrinterFaultIsLostLikeEveryOther) {
  struct Case {
    const char* key;
    std::size_t setUpSequences;
  };
  const Case cases[] = {{"D", 3}, {"L", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    DescendantSession session;
    session.write(threeGenerations(), kThreeGenerationIndex);
    session.request_.printRins = true;
    session.printer_.failNextWrites(kOffLineForTheWholeChart);
    // Two empty lines, the title and an empty line, then one write per line
    // of the body.
    std::size_t faults = c.setUpSequences + 4 + threeGenerationBody().size();
    session.console_.typeLine("4");
    session.console_.press("Y");
    session.console_.typeLine("1");
    session.console_.press("Y");
    session.console_.press("P");
    session.console_.press(c.key);
    const std::string title = "The Miller Line";
    session.console_.typeLine(title);
    session.console_.press(" ");
    // The keys so far answer the waits before the first Retry.
    const std::size_t firstRetry = 2 + 1 + 2 + 1 + 1 + 1 + (title.size() + 1) + 1;
    session.console_.press(std::string(faults, 'R'));
    EXPECT_EQ(session.runChart(), ChartOutcome::Finished);
    EXPECT_EQ(session.console_.backend().keysLeft(), 0u) << "one Retry for every step that sent to the printer";
    EXPECT_EQ(session.printer_.bytes(), "");
    EXPECT_EQ(session.printer_.opens(), 0);

    const std::vector<ScreenModel>& waits = session.console_.backend().waits();
    ASSERT_EQ(waits.size(), firstRetry + faults);
    const ScreenModel& ready = waits[firstRetry - 1];
    EXPECT_EQ(testing::trimmedRow(ready, ready.row()), spaces(14) + "Press any key when printer is ready");
    for (std::size_t wait = firstRetry; wait < waits.size(); ++wait) {
      EXPECT_EQ(testing::trimmedRow(waits[wait], waits[wait].row() - 1), "Enter <A>bort, or <R>etry")
          << "wait " << wait;
    }
  }
}

TEST_F(ThreeGenerationChart, PrinterOnlyCreatesNoFile) {
  pickAncestorAndDescendant();
  console_.press("pL");
  console_.typeLine("The Miller Line");
  console_.press(" ");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  EXPECT_FALSE(dir_.exists("DESDAT00.DAT"));
  EXPECT_EQ(printer_.bytes().substr(0, 5),
            "\x1b"
            "E\x1b&l");
}

// The printer is told the chart's names before its set-up: the name its
// chart file would have, and the kind's name for a chart without a title.
TEST_F(ThreeGenerationChart, ThePrinterIsToldTheChartsNamesBeforeItsSetUp) {
  dir_.write("DESDAT00.DAT", "an earlier chart");
  pickAncestorAndDescendant();
  console_.press("pL");
  console_.typeLine("");
  console_.press(" ");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  EXPECT_EQ(printer_.startedAt(), std::vector<std::size_t>{0});
  ASSERT_EQ(printer_.named().size(), 1u);
  EXPECT_EQ(printer_.named()[0].fileName, "DESDAT01.DAT");
  EXPECT_EQ(printer_.named()[0].title, "DESCENDANT CHART");
  EXPECT_FALSE(dir_.exists("DESDAT01.DAT")) << "the name is not claimed";
}

TEST_F(ThreeGenerationChart, ScreenShowsEntriesWithTheirColumns) {
  pickAncestorAndDescendant();
  console_.press("N");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  EXPECT_FALSE(dir_.exists("DESDAT00.DAT"));
  EXPECT_EQ(printer_.bytes(), "");

  // 26 screen lines were written from row 1 on a cleared screen (the long
  // place wraps at the screen's edge), so the first two have scrolled away.
  const ScreenModel& screen = console_.screen();
  std::vector<std::string> rows;
  for (int r = 1; r <= kScreenRows; ++r) rows.push_back(testing::trimmedRow(screen, r));
  std::vector<std::string> expected = {
      spaces(7) + "Born: 5 Dec 1750" + spaces(14) + "Lancaster, Lancaster, Pennsylvania",
      spaces(7) + "Died: 1801" + spaces(20) + ", Lancaster",
      "",
      spaces(5) + "Spouse: Anna   ________  (5)",
      spaces(7) + "Marr: 1772" + spaces(20) + "Lancaster, Pennsylvania",
      "",
      " 2 > Jacob   MILLER  (2)",
      spaces(7) + "Born: 1801" + spaces(20) + "Lancaster",
      spaces(7) + "Died: 12 Jan 1870",
      "",
      spaces(5) + "Spouse: Maria Anna  KELLER  (3)",
      spaces(7) + "Born: Abt 1805",
      spaces(7) + "Marr: 1825" + spaces(20) + ", York",
      "",
      " 3 > Peter   MILLER  (1)",
      spaces(7) + "Chri: 3 Mar 1830" + spaces(14) + "York, York, Pennsylvania",
      spaces(7) + "Buri: 1890" + spaces(20) + "York",
      "",
      spaces(5) + "Spouse: Susanna   BAUER  (6)",
      spaces(7) + "Born: 1832" + spaces(20) + "Saint Petersburgh, Westmoreland Cty, Pennsy",
      "lvania Col., British America",
      spaces(7) + "Marr: 10 Jun 1855" + spaces(13) + "York, York, USA",
      "",
      "     Johann Georg  MILLER is the grandfather of Peter   MILLER",
      "",
  };
  EXPECT_EQ(rows, expected);
  // Only the name part of a main entry is bright; spouse entries are normal.
  EXPECT_EQ(testing::rowColours(screen, 7), std::string(5, 'n') + std::string(19, 'B'));
  EXPECT_EQ(testing::rowColours(screen, 4), "");
}

// The marriage line's place follows the rule of every other event's place:
// an empty level leaves its piece out, an empty first level leaves the text
// beginning with ", ".
TEST(MarriagePlace, LeavesOutOnlyTheEmptyLevels) {
  struct Case {
    Place place;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"St. George Chap.", "Windsor", "Berkshire", "England"}, "St. George Chap., Windsor, Berkshire, England"},
      {{"St. George Chap.", "Windsor", "", "England"}, "St. George Chap., Windsor, England"},
      {{"", "Windsor", "Berkshire", "England"}, ", Windsor, Berkshire, England"},
      {{"", "", "", "England"}, ", England"},
      {{"Windsor", "", "", ""}, "Windsor"},
      {{"17 Bruton St.", "London", "", ""}, "17 Bruton St., London"},
      {{"", "", "", ""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    DescendantSession session;
    PafDatabase db;
    db.addPerson(person("Fink", "Anton", "", 'M'));
    db.addPerson(person("Fink", "Xaver", "", 'M'));
    db.addPerson(person("Stern", "Yvonne", "", 'F'));
    Link parents = db.marry(2, 3, encodePafDate(1800), c.place);
    db.setParents(1, parents);
    session.write(db, {{1, 1, 0}, {2, 2, parents}, {3, 3, parents}});
    session.console_.typeLine("2");
    session.console_.press("Y");
    session.console_.typeLine("1");
    session.console_.press("Y");
    session.console_.press("d");
    session.console_.typeLine("Places");
    EXPECT_EQ(session.runChart(), ChartOutcome::Finished);
    EXPECT_EQ(session.console_.backend().keysLeft(), 0u);
    std::string line = spaces(11) + "Marr: 1800" + spaces(19) + c.shown;
    EXPECT_EQ(session.dir_.read("DESDAT00.DAT"),
              lines({spaces(42) + "Places", " ", "     1> Xaver   FINK", "\r" + spaces(9) + "Spouse:  Yvonne   STERN",
                     line, "", "     2> Anton   FINK", "", "", "      Xaver   FINK is the father of Anton   FINK"}));
  }
}

TEST_F(ThreeGenerationChart, WithoutRinsNamesEndAtTheSurname) {
  request_.printRins = false;
  pickAncestorAndDescendant();
  console_.press("D");
  console_.typeLine("");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  std::string file = dir_.read("DESDAT00.DAT");
  EXPECT_EQ(file.substr(0, 56), spaces(45) + "\r\n \r\n" + "     1");
  EXPECT_NE(file.find("     1> Johann Georg  MILLER\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r" + spaces(9) + "Spouse:  Anna   ________\r\n"), std::string::npos);
}

TEST_F(ThreeGenerationChart, RinsOfTheLineGoToTheAnnouncedListFile) {
  request_.listKind = ListKind::DescendantList;
  request_.announcedList = ClaimedList::claim(files_, settings_.pafDirectory, "DECLST");
  pickAncestorAndDescendant();
  console_.press("N");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  EXPECT_EQ(dir_.read("DECLST00.DAT"), lines({" 4 ", " 5 ", " 2 ", " 3 ", " 1 ", " 6 "}));
}

// The search closes every file, so the list announced at the main menu is
// opened again for the first line: only while its name still holds that
// file alone. A name made a hard link to another file, or removed, gets a
// list claimed afresh, and a row says which; nothing is written to the
// other file.
class AnnouncedListTakenAway : public ThreeGenerationChart {
 protected:
  // Takes the announced list away while the search runs, charts the line
  // and checks where its RINs went and that the destination prompt's
  // screen said so.
  void chartAfterTakingAway(bool hardLinkInItsPlace, const std::string& writtenTo) {
    dir_.write("other.txt", "another file");
    request_.listKind = ListKind::DescendantList;
    request_.announcedList = ClaimedList::claim(files_, settings_.pafDirectory, "DECLST");
    ASSERT_EQ(::unlink(dir_.file("DECLST00.DAT").c_str()), 0);
    if (hardLinkInItsPlace) {
      ASSERT_EQ(::link(dir_.file("other.txt").c_str(), dir_.file("DECLST00.DAT").c_str()), 0);
    }
    pickAncestorAndDescendant();
    console_.press("N");
    EXPECT_EQ(run(), ChartOutcome::Finished);
    EXPECT_EQ(dir_.read("other.txt"), "another file");
    EXPECT_EQ(dir_.read(writtenTo).size(), 6 * 5u) << "RINs 1 to 6";
    const ScreenModel& destination = waitShowing("Send output to");
    // The row is cut at the start of the new path to fit the screen.
    const std::string said = "DECLST00.DAT was taken away: all of it is now in ";
    bool shown = false;
    for (int row = 1; row <= kScreenRows; ++row) {
      std::string text = testing::trimmedRow(destination, row);
      shown = shown || (text.starts_with(said) && text.ends_with("/" + writtenTo));
    }
    EXPECT_TRUE(shown);
  }
};

TEST_F(AnnouncedListTakenAway, ANameMadeAHardLinkGetsTheNextFreeName) { chartAfterTakingAway(true, "DECLST01.DAT"); }

// It once ended in a failure at the list's set-up with Abort only.
TEST_F(AnnouncedListTakenAway, ARemovedEmptyListIsClaimedAgain) { chartAfterTakingAway(false, "DECLST00.DAT"); }

TEST_F(ThreeGenerationChart, RinsOfTheLineAreMarkedInANewFocusFile) {
  request_.listKind = ListKind::Focus;
  pickAncestorAndDescendant();
  console_.typeLine("Millers");
  console_.press("N");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  std::string focus = dir_.read("IFOCUS00.DAT");
  ASSERT_EQ(focus.size(), 8233u);
  EXPECT_EQ(focus.substr(0, 7), "Millers");
  // RINs 1 to 6 are bits 1 to 6 of the first bitmap byte.
  EXPECT_EQ(static_cast<unsigned char>(focus[41]), 0x7E);
  EXPECT_EQ(focus.find_first_not_of('\0', 42), std::string::npos);
}

TEST_F(ThreeGenerationChart, OutputPromptsAndTitleOnTheScreen) {
  pickAncestorAndDescendant();
  console_.press("B");
  console_.press("D");
  console_.typeLine("The Miller Line");
  console_.press(" ");
  run();
  const ScreenModel& destination = waitShowing("Send output to");
  int row = destination.row();
  EXPECT_EQ(testing::trimmedRow(destination, row),
            spaces(6) + "Send output to <D>isk file, <P>rinter, <Both, or <N>either ?");
  EXPECT_EQ(testing::rowColours(destination, row), std::string(22, 'n') + "B" + std::string(12, 'n') + "B" +
                                                       std::string(10, 'n') + "B" + std::string(9, 'n') + "B");
  const ScreenModel& printerType = waitShowing("Is your Printer");
  EXPECT_EQ(testing::trimmedRow(printerType, printerType.row() - 2),
            spaces(14) + "Disk File will be " + dir_.file("DESDAT00.DAT"));
  EXPECT_EQ(testing::rowColours(printerType, printerType.row() - 2),
            std::string(32, 'n') + std::string(dir_.file("DESDAT00.DAT").size(), 'B'));
  EXPECT_EQ(testing::trimmedRow(printerType, printerType.row() - 1), "");
  EXPECT_EQ(testing::trimmedRow(printerType, printerType.row()),
            spaces(14) + "Is your Printer: <D>ot Matrix or <L>aser ?");
  const ScreenModel& title = waitShowing("Enter Title");
  EXPECT_EQ(testing::trimmedRow(title, title.row() - 1), "");
  EXPECT_EQ(testing::trimmedRow(title, title.row()), spaces(14) + "Enter Title of Chart :");
  const ScreenModel& ready = waitShowing("Press any key");
  EXPECT_EQ(testing::trimmedRow(ready, ready.row() - 1), "");
  EXPECT_EQ(testing::trimmedRow(ready, ready.row()), spaces(14) + "Press any key when printer is ready");
}

TEST_F(ThreeGenerationChart, FoundOnceShowsTheCountAndAsksNoFurtherQuestion) {
  pickAncestorAndDescendant();
  console_.press("N");
  run();
  const ScreenModel& destination = waitShowing("Send output to");
  EXPECT_EQ(testing::trimmedRow(destination, 8), spaces(19) + "I have located  1    descent lines.");
  EXPECT_EQ(testing::rowColours(destination, 8), std::string(34, 'n') + "BBB");
  // The destination prompt follows on the same screen, over the standby row.
  EXPECT_EQ(destination.row(), 10);
}

TEST(CentredTitleLine, MiddleNearColumnFortySix) {
  EXPECT_EQ(centredTitleLine(""), spaces(45));
  EXPECT_EQ(centredTitleLine("0123456789"), spaces(40) + "0123456789");
  EXPECT_EQ(centredTitleLine("01234567890"), spaces(40) + "01234567890");
  EXPECT_EQ(centredTitleLine(std::string(90, 'x')), std::string(90, 'x'));
  EXPECT_EQ(centredTitleLine(std::string(89, 'x')), " " + std::string(89, 'x'));
  EXPECT_EQ(centredTitleLine(std::string(92, 'x')), std::string(92, 'x'));
  EXPECT_EQ(centredTitleLine(std::string(120, 'x')), std::string(120, 'x'));
}

}  // namespace
}  // namespace trevol
