// The walk down a line of descent: deep lines and printer paging, pedigree
// collapse, the not-found message and lines that break off.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "charts/descendant_chart.h"
#include "lists/output_file_names.h"
#include "testing/descendant_session.h"
#include "testing/golden_text.h"
#include "testing/people.h"

namespace trevol {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using testing::DescendantSession;
using testing::lines;
using testing::spaces;
using writer::encodePafDate;
using writer::PafDatabase;
using writer::Person;

using testing::person;

class LinesTest : public ::testing::Test, public DescendantSession {
 protected:
  void pick(Rin ancestor, Rin descendant) {
    console_.typeLine(std::to_string(ancestor));
    console_.press("Y");
    console_.typeLine(std::to_string(descendant));
    console_.press("Y");
  }

  ChartOutcome run() {
    ChartOutcome outcome = runChart();
    EXPECT_EQ(console_.backend().keysLeft(), 0u);
    return outcome;
  }

  std::vector<std::string> screenRows() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= kScreenRows; ++r) rows.push_back(testing::trimmedRow(console_.screen(), r));
    return rows;
  }

  // How many times the further-line question was asked: key waits that
  // show it just above the cursor, counting repeated waits on the same
  // screen (ignored keys) once.
  int furtherLineQuestions() const {
    int count = 0;
    const ScreenModel* previous = nullptr;
    for (const ScreenModel& wait : console_.backend().waits()) {
      bool asked = testing::trimmedRow(wait, wait.row() - 1) ==
                   "There is another line of descent.  Do you want to print it <Y/N> :";
      if (asked && (previous == nullptr || !(*previous == wait))) ++count;
      previous = &wait;
    }
    return count;
  }
};

// Ten generations of fathers: man k + 1 (RIN k + 1) is the father of man k,
// with Ahnentafel number 2^k; his wife (RIN 11 + k) has 2^k + 1. Every man
// and wife has a birth date and every couple a marriage date, except that
// the ancestor (RIN 10) has no birth date.
class TenGenerations : public LinesTest {
 protected:
  TenGenerations() {
    PafDatabase db;
    for (int k = 0; k < 10; ++k) db.addPerson(person("Weber", "Hans", 'M', k == 9 ? 0 : 1900 - 25 * k));
    for (int k = 0; k < 10; ++k) db.addPerson(person("Roth", "Eva", 'F', 1902 - 25 * k));
    std::vector<Link> families;
    for (int k = 0; k < 10; ++k) {
      families.push_back(db.marry(static_cast<Rin>(k + 1), static_cast<Rin>(11 + k), encodePafDate(1925 - 25 * k)));
    }
    for (int k = 0; k < 9; ++k) db.setParents(static_cast<Rin>(k + 1), families[static_cast<std::size_t>(k + 1)]);
    std::vector<IndexRecord> index = {{1, 1, families[0]}};
    for (int k = 1; k < 10; ++k) {
      double number = static_cast<double>(1 << k);
      index.push_back({number, static_cast<Rin>(k + 1), families[static_cast<std::size_t>(k)]});
      index.push_back({number + 1, static_cast<Rin>(11 + k), families[static_cast<std::size_t>(k)]});
    }
    write(db, index);
  }
};

TEST_F(TenGenerations, GenerationTenMovesTheLabelsOneColumn) {
  pick(10, 1);
  console_.press("D");
  console_.typeLine("Weber");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  std::string file = dir_.read("DESDAT00.DAT");
  const std::string tail = lines({
      "     9> Hans   WEBER",
      spaces(11) + "Born: 1875" + spaces(19),
      "",
      spaces(9) + "Spouse:  Eva   ROTH",
      spaces(11) + "Born: 1877" + spaces(19),
      spaces(11) + "Marr: 1900" + spaces(19),
      "",
      "     10> Hans   WEBER",
      spaces(12) + "Born: 1900" + spaces(18),
      "",
      spaces(10) + "Spouse:  Eva   ROTH",
      spaces(12) + "Born: 1902" + spaces(18),
      spaces(12) + "Marr: 1925" + spaces(18),
      "",
      "",
      "      Hans   WEBER is the  7 ggrandfather of Hans   WEBER",
  });
  ASSERT_GE(file.size(), tail.size());
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
  // The ancestor has no birth line; the first entry has no empty line after
  // it, since no marriage was held before it.
  EXPECT_EQ(file.substr(0, 200).find("     1> Hans   WEBER\r\n\r" + spaces(9) + "Spouse:  Eva   ROTH\r\n"),
            43u + 5 + 2 + 3);

  std::vector<std::string> rows = screenRows();
  EXPECT_EQ(rows[16], " 10 > Hans   WEBER");
  EXPECT_EQ(rows[17], spaces(8) + "Born: 1900");
  EXPECT_EQ(rows[19], spaces(6) + "Spouse: Eva   ROTH");
  EXPECT_EQ(rows[21], spaces(8) + "Marr: 1925");
}

// Printer lines: the title block 5, the ancestor 1 and its spouse 4 (name,
// birth, marriage, empty line), then 7 for every further generation: the
// counter stands at 52 after generation 7, which is not past 52, and at 59
// after generation 8, so the one page break comes before generation 9.
TEST_F(TenGenerations, PageBreakOnceTheCounterPassesFiftyTwo) {
  pick(10, 1);
  console_.press("BD");
  console_.typeLine("Weber");
  console_.press(" ");
  EXPECT_EQ(run(), ChartOutcome::Finished);

  std::string file = dir_.read("DESDAT00.DAT");
  std::string title = spaces(43) + "Weber";
  std::string fileHead =
      "\x1bM\x1b"
      "2" +
      title + "\r\n \r\n";
  ASSERT_EQ(file.substr(0, fileHead.size()), fileHead);
  std::string body = file.substr(fileHead.size());
  std::size_t generationNine = body.find("     9> ");
  ASSERT_NE(generationNine, std::string::npos);
  std::string expected =
      "\x1bM\x1b"
      "2\x1bl\x0a\r\n\r\n" +
      title + "\r\n\r\n" + body.substr(0, generationNine) + "\x0c\r\n\r\n\r\n\r\n\r\n" + body.substr(generationNine);
  EXPECT_EQ(printer_.bytes(), expected);
  EXPECT_EQ(file.find('\x0c'), std::string::npos);
}

// Pedigree collapse: Xaver (10) and Yvonne (11) are the parents of Jakob
// (2), Zacharias (4) and Rosa (5); Zacharias and Rosa are the parents of
// Klara (3); Jakob and Klara are the parents of the base individual (1).
// Xaver therefore stands at 4, 12 and 14 in the index.
class PedigreeCollapse : public LinesTest {
 protected:
  PedigreeCollapse() {
    PafDatabase db;
    db.addPerson(person("Fink", "Anton", 'M'));
    db.addPerson(person("Fink", "Jakob", 'M'));
    db.addPerson(person("Fink", "Klara", 'F'));
    db.addPerson(person("Fink", "Zacharias", 'M'));
    db.addPerson(person("Fink", "Rosa", 'F'));
    for (int filler = 6; filler < 10; ++filler) db.addPerson(person("Leer", "Niemand", 'M'));
    db.addPerson(person("Fink", "Xaver", 'M'));
    db.addPerson(person("Stern", "Yvonne", 'F'));
    Link xy = db.marry(10, 11, encodePafDate(1800));
    Link zr = db.marry(4, 5);
    Link jk = db.marry(2, 3);
    db.setParents(1, jk);
    for (Rin child : {2, 4, 5}) db.setParents(child, xy);
    db.setParents(3, zr);
    write(db, {{1, 1, 0},
               {2, 2, jk},
               {3, 3, jk},
               {4, 10, xy},
               {5, 11, xy},
               {6, 4, zr},
               {7, 5, zr},
               {12, 10, xy},
               {13, 11, xy},
               {14, 10, xy},
               {15, 11, xy}});
    request_.listKind = ListKind::DescendantList;
    request_.announcedList = ClaimedList::claim(files_, settings_.pafDirectory, "DECLST");
  }
};

TEST_F(PedigreeCollapse, ThreeLinesInAscendingOrderEachWithItsOwnFiles) {
  ASSERT_EQ(request_.announcedList.name(), dir_.file("DECLST00.DAT"));
  pick(10, 1);
  console_.press("D");
  console_.typeLine("First");
  console_.press("y");
  console_.press("D");
  console_.typeLine("Second");
  console_.press("Y");
  console_.press("D");
  console_.typeLine("Third");
  EXPECT_EQ(run(), ChartOutcome::Finished);

  EXPECT_EQ(console_.rowHistory()[0], "");
  std::vector<std::string> counts(console_.rowHistory().begin() + 1, console_.rowHistory().begin() + 5);
  const std::string header = spaces(19) + "I have located";
  EXPECT_EQ(counts, (std::vector<std::string>{header + "       descent lines.", header + "  1    descent lines.",
                                              header + "  2    descent lines.", header + "  3    descent lines."}));
  EXPECT_EQ(furtherLineQuestions(), 2);

  // 4 > 2 > 1, then 12 > 6 > 3 > 1, then 14 > 7 > 3 > 1.
  EXPECT_EQ(dir_.read("DECLST00.DAT"), lines({" 10 ", " 11 ", " 2 ", " 3 ", " 1 "}));
  EXPECT_EQ(dir_.read("DECLST01.DAT"), lines({" 10 ", " 11 ", " 4 ", " 5 ", " 3 ", " 2 ", " 1 "}));
  EXPECT_EQ(dir_.read("DECLST02.DAT"), lines({" 10 ", " 11 ", " 5 ", " 4 ", " 3 ", " 2 ", " 1 "}));

  struct Chart {
    const char* file;
    const char* title;
    const char* generation;
    const char* sentence;
  };
  const Chart charts[] = {
      {"DESDAT00.DAT", "First", "3", "Xaver   FINK is the grandfather of Anton   FINK"},
      {"DESDAT01.DAT", "Second", "4", "Xaver   FINK is the greatgrandfather of Anton   FINK"},
      {"DESDAT02.DAT", "Third", "4", "Xaver   FINK is the greatgrandfather of Anton   FINK"},
  };
  for (const Chart& chart : charts) {
    std::string text = dir_.read(chart.file);
    std::string title = chart.title;
    EXPECT_EQ(text.substr(0, 45 - title.size() / 2 + title.size()), spaces(45 - title.size() / 2) + title)
        << chart.file;
    std::string ending =
        "     " + std::string(chart.generation) + "> Anton   FINK\r\n\r\n      " + std::string(chart.sentence) + "\r\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending) << chart.file;
  }
  // The second line: Zacharias' wife Rosa comes right after him; in the
  // third, Rosa's husband Zacharias right before her.
  EXPECT_NE(dir_.read("DESDAT01.DAT").find("     2> Zacharias   FINK\r\n\r\n" + spaces(9) + "Spouse:  Rosa   FINK\r\n"),
            std::string::npos);
  EXPECT_NE(dir_.read("DESDAT02.DAT").find("     2> Rosa   FINK\r\n\r\n" + spaces(9) + "Spouse:  Zacharias   FINK\r\n"),
            std::string::npos);
}

TEST_F(PedigreeCollapse, EachLineChoosesItsOwnOutput) {
  request_.listKind = ListKind::None;
  pick(10, 1);
  console_.press("BL");
  console_.typeLine("First");
  console_.press(" ");
  console_.press("Y");
  console_.press("D");
  console_.typeLine("Second");
  console_.press("N");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  std::string printed = printer_.bytes();
  // The printer got the first line only: it ends with that line's sentence.
  const std::string first = "      Xaver   FINK is the grandfather of Anton   FINK\r\n";
  ASSERT_GE(printed.size(), first.size());
  EXPECT_EQ(printed.substr(printed.size() - first.size()), first);
  EXPECT_EQ(dir_.read("DESDAT00.DAT").substr(0, 2), "\x1b(");
  // The second line's file has no printer sequences: no printer type was
  // chosen for it.
  EXPECT_EQ(dir_.read("DESDAT01.DAT").substr(0, 43), spaces(42) + "S");
}

// The printer holds a page's bytes until the page ends; a line of descent
// that ends inside a page is handed on before the question waits for the
// user, who looks at what it printed.
TEST_F(PedigreeCollapse, ThePrintedLineIsHandedOnBeforeTheQuestionOfAnother) {
  request_.listKind = ListKind::None;
  pick(10, 1);
  console_.press("BL");
  console_.typeLine("First");
  console_.press(" ");
  console_.press("N");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  EXPECT_EQ(furtherLineQuestions(), 1);
  ASSERT_FALSE(printer_.bytes().empty());
  EXPECT_EQ(printer_.flushedAt(), std::vector<std::size_t>{printer_.bytes().size()});
}

TEST_F(PedigreeCollapse, NoAtTheQuestionEndsTheRun) {
  pick(10, 1);
  console_.press("N");
  console_.press("x?n");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  EXPECT_EQ(furtherLineQuestions(), 1);
  EXPECT_FALSE(dir_.exists("DECLST01.DAT"));
}

// Klara (3) descends from Xaver through 12 and 14 but not through 4: the
// lowest occurrence is passed over and both others are charted.
TEST_F(PedigreeCollapse, OccurrenceThatDoesNotLeadIsPassedOver) {
  pick(10, 3);
  console_.press("N");
  console_.press("Y");
  console_.press("N");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  EXPECT_EQ(furtherLineQuestions(), 1);
  EXPECT_EQ(dir_.read("DECLST00.DAT"), lines({" 10 ", " 11 ", " 4 ", " 5 ", " 3 ", " 2 "}));
  EXPECT_EQ(dir_.read("DECLST01.DAT"), lines({" 10 ", " 11 ", " 5 ", " 4 ", " 3 ", " 2 "}));
  for (const std::string& row : screenRows()) EXPECT_EQ(row.find("not found"), std::string::npos) << row;
}

// Jakob (2) descends from Xaver only through 4: the higher occurrences do
// not lead to him, so no further line is offered.
TEST_F(PedigreeCollapse, NoQuestionWhenNoRemainingOccurrenceLeads) {
  pick(10, 2);
  console_.press("N");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  EXPECT_EQ(furtherLineQuestions(), 0);
  EXPECT_EQ(dir_.read("DECLST00.DAT"), lines({" 10 ", " 11 ", " 2 ", " 3 "}));
}

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

const std::string kStandbyRow = spaces(15) + "               ***  STANDBY  ***              ";

// The not-found message, from its empty first line to the question.
std::vector<std::string> notFoundLines(const std::string& ancestor, const std::string& descendant,
                                       const std::string& rin) {
  return {
      "",
      "    Either " + descendant + " or " + ancestor,
      "    is not found in the index.",
      "",
      "    To be found as a descendant, both the descendant and the Ancestor",
      "    must be in the index.",
      "",
      "    To find the descent lines for " + descendant + " create a",
      "    new index with " + descendant + " (RIN  " + rin + " ) as the base rin.",
      "",
      spaces(29) + "<R>e-enter or <Q>uit ?",
  };
}

TEST_F(PedigreeCollapse, NotFoundMessageCases) {
  struct Case {
    const char* label;
    Rin ancestor;
    Rin descendant;
    std::string ancestorName;
    std::string descendantName;
    // The header's history: nothing, the blank gap, or a count then the
    // blank gap again.
    std::vector<std::string> counts;
    int firstMessageRow;
    // The standby text still stands above the message; once the header is
    // shown it is cleared, and the message's first text line falls on its
    // row.
    bool standbyShown;
  };
  const std::string header = spaces(19) + "I have located";
  const std::string blank = header + "       descent lines.";
  const std::vector<Case> cases = {
      {"descendant not in the index", 10, 6, "FINK, Xaver ", "LEER, Niemand ", {}, 11, true},
      {"ancestor not in the index", 7, 1, "LEER, Niemand ", "FINK, Anton ", {blank}, 9, false},
      {"collateral relative",
       4,
       2,
       "FINK, Zacharias ",
       "FINK, Jakob ",
       {blank, header + "  1    descent lines.", blank},
       9,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DescendantSession session;
    session.dir_.write("indiv2.dat", dir_.read("indiv2.dat"));
    session.dir_.write("marr2.dat", dir_.read("marr2.dat"));
    session.dir_.write("name2.dat", dir_.read("name2.dat"));
    session.dir_.write("trevol.idx", dir_.read("trevol.idx"));
    session.console_.typeLine(std::to_string(c.ancestor));
    session.console_.press("Y");
    session.console_.typeLine(std::to_string(c.descendant));
    session.console_.press("Y");
    session.console_.press("R");
    EXPECT_EQ(session.runChart(), ChartOutcome::ChooseAgain);
    EXPECT_EQ(session.console_.backend().keysLeft(), 0u);

    const ScreenModel& screen = session.console_.backend().waits().back();
    std::vector<std::string> expected = notFoundLines(c.ancestorName, c.descendantName, std::to_string(c.descendant));
    if (c.standbyShown) {
      EXPECT_EQ(testing::trimmedRow(screen, 10), trimmed(kStandbyRow));
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(testing::trimmedRow(screen, c.firstMessageRow + static_cast<int>(i)), trimmed(expected[i]))
          << "line " << i;
    }
    std::size_t either = 11;
    std::string eitherColours = std::string(either, 'n') + std::string(c.descendantName.size(), 'B') +
                                std::string(4, 'n') + std::string(c.ancestorName.size(), 'B');
    EXPECT_EQ(testing::rowColours(screen, c.firstMessageRow + 1), eitherColours);
    EXPECT_EQ(testing::rowColours(screen, c.firstMessageRow + 2), std::string(6, 'n') + std::string(24, 'B'));
    EXPECT_EQ(
        testing::rowColours(screen, c.firstMessageRow + 8),
        std::string(19 + c.descendantName.size(), 'n') + std::string(9 + std::to_string(c.descendant).size(), 'B'));

    std::vector<std::string> counts;
    for (const std::string& row : session.console_.rowHistory()) {
      if (!row.empty()) counts.push_back(row);
    }
    EXPECT_EQ(counts, c.counts);
  }
}

// No line joins a person to that same person: one line says so, nothing is
// located, and the question is the one after a person not found.
TEST_F(PedigreeCollapse, TheSamePersonAsAncestorAndDescendantIsSaidInOneLineAndAskedAgain) {
  struct Case {
    const char* key;
    ChartOutcome outcome;
  };
  for (Case c : {Case{"R", ChartOutcome::ChooseAgain}, Case{"Q", ChartOutcome::Finished}}) {
    SCOPED_TRACE(c.key);
    DescendantSession session;
    for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat", "trevol.idx"}) {
      session.dir_.write(name, dir_.read(name));
    }
    session.console_.typeLine("2").press("Y").typeLine("2").press("Y").press(c.key);
    EXPECT_EQ(session.runChart(), c.outcome);
    EXPECT_EQ(session.console_.backend().keysLeft(), 0u);

    const ScreenModel& screen = session.console_.backend().waits().back();
    int row = screen.row() - 1;
    EXPECT_EQ(testing::trimmedRow(screen, row), spaces(29) + "<R>e-enter or <Q>uit ?");
    EXPECT_EQ(testing::trimmedRow(screen, row - 1), "");
    EXPECT_EQ(testing::trimmedRow(screen, row - 2), "    FINK, Jakob  is both the ancestor and the descendant.");
    EXPECT_EQ(testing::rowColours(screen, row - 2), std::string(4, 'n') + std::string(12, 'B'));
    for (const std::string& shown : session.console_.rowHistory()) EXPECT_EQ(shown, "") << "nothing is located";
    EXPECT_EQ(session.files_.openCount(), 0u);
  }
}

TEST_F(PedigreeCollapse, QuitAtTheNotFoundQuestionGoesToTheEndOfRunMenu) {
  pick(2, 2);
  console_.press("xq");
  EXPECT_EQ(run(), ChartOutcome::Finished);
  EXPECT_EQ(files_.openCount(), 0u);
}

TEST_F(PedigreeCollapse, QuitInTheSearchEndsAtOnce) {
  console_.typeLine("10");
  console_.press("N");
  console_.press("Q");
  EXPECT_EQ(run(), ChartOutcome::QuitProgram);
}

// Short lines whose people or families are not all there: a line that
// breaks off where a person is missing from the index, a family without a
// wife, a person of neither sex.
TEST(ShortLines, EachEndsAsItsPeopleAndFamiliesAllow) {
  struct Case {
    const char* what;
    std::function<std::vector<IndexRecord>(PafDatabase&)> build;
    Rin ancestor;
    const char* title;
    const char* keysAfter;
    ChartOutcome outcome;
    std::vector<std::string> file;
    // Screen rows (from 1) as they stand at the end.
    std::vector<std::pair<int, std::string>> screen;
  };
  const std::vector<Case> cases = {
      // An index without the number 2: the walk from 4 cannot find the next
      // person of the line and breaks off without a sentence.
      {"a person missing from the index",
       [](PafDatabase& db) {
         db.addPerson(person("Fink", "Anton", 'M'));
         db.addPerson(person("Fink", "Jakob", 'M'));
         db.addPerson(person("Fink", "Xaver", 'M'));
         db.addPerson(person("Stern", "Yvonne", 'F'));
         Link xy = db.marry(3, 4, encodePafDate(1800));
         db.setParents(2, xy);
         return std::vector<IndexRecord>{{1, 1, 0}, {4, 3, xy}, {5, 4, xy}};
       },
       3,
       "Broken",
       "r",
       ChartOutcome::ChooseAgain,
       {spaces(42) + "Broken", " ", "     1> Xaver   FINK", "\r" + spaces(9) + "Spouse:  Yvonne   STERN",
        spaces(11) + "Marr: 1800" + spaces(19), ""},
       {{2, " 1 > Xaver   FINK"}, {5, spaces(7) + "Marr: 1800"}, {6, ""}, {7, spaces(29) + "<R>e-enter or <Q>uit ?"}}},
      // A family whose wife's field holds 0: the husband's entry is followed
      // by the next generation at once.
      {"a family without a wife",
       [](PafDatabase& db) {
         db.addPerson(person("Fink", "Anton", 'M'));
         db.addPerson(person("Fink", "Jakob", 'M'));
         Link family = db.addFamily({2, 0, encodePafDate(1800), {}});
         db.setParents(1, family);
         db.setOwnFamily(2, family);
         return std::vector<IndexRecord>{{1, 1, 0}, {2, 2, family}};
       },
       2,
       "X",
       "",
       ChartOutcome::Finished,
       {spaces(45) + "X", " ", "     1> Jakob   FINK", "     2> Anton   FINK", "", "",
        "      Jakob   FINK is the father of Anton   FINK"},
       {}},
      // A person whose sex byte is neither M nor F gets no spouse entry, and
      // the sentence uses the sex-neutral phrase.
      {"a person of neither sex",
       [](PafDatabase& db) {
         db.addPerson(person("Fink", "Anton", 'M'));
         db.addPerson(person("Fink", "Kim", ' '));
         db.addPerson(person("Stern", "Yvonne", 'F'));
         Link family = db.marry(2, 3, encodePafDate(1800));
         db.setParents(1, family);
         return std::vector<IndexRecord>{{1, 1, 0}, {2, 2, family}, {3, 3, family}};
       },
       2,
       "X",
       "",
       ChartOutcome::Finished,
       {spaces(45) + "X", " ", "     1> Kim   FINK", "     2> Anton   FINK", "", "",
        "      Kim   FINK is the parent of Anton   FINK"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DescendantSession session;
    PafDatabase db;
    std::vector<IndexRecord> index = c.build(db);
    session.write(db, index);
    session.console_.typeLine(std::to_string(c.ancestor)).press("Y").typeLine("1").press("Y");
    session.console_.press("D").typeLine(c.title).press(c.keysAfter);
    EXPECT_EQ(session.runChart(), c.outcome);
    EXPECT_EQ(session.console_.backend().keysLeft(), 0u);
    EXPECT_EQ(session.dir_.read("DESDAT00.DAT"), lines(c.file));
    for (const auto& [row, text] : c.screen) {
      EXPECT_EQ(testing::trimmedRow(session.console_.screen(), row), text) << "row " << row;
    }
    EXPECT_EQ(session.files_.openCount(), 0u);
  }
}

// ---- Index files that are not ours: numbers that are negative, zero, not
// whole, NaN or infinite, numbers past 2 to the power 53, records out of
// order, a trailing part shorter than a record, and a pedigree loop. Every
// chart ends, with its lines or with the not-found message, and never
// halves a number for ever.

// RIN 1 the base, RIN 2 his father, RIN 3 his mother (family 1 = 2 x 3,
// the base's parents), or the base alone as the husband of his own
// parents' family (the builder puts him at 1, 2 and 4); the index of each
// case says where they stand. Each line is charted to the screen only.
TEST(HostileIndexWalk, EveryIndexThatIsNotOursEndsWithItsLineOrAMessage) {
  struct Case {
    const char* what;
    bool loop;  // the base alone, his own father
    std::string index;
    Rin ancestor;
    Rin descendant;
    const char* after;  // the answer to the question the chart ends with
    ChartOutcome outcome;
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
  };
  auto index = [](std::vector<IndexRecord> records) { return testing::raw::indexFile(records); };
  const std::string notFound = " not found in the index.";
  std::vector<Case> cases;
  for (double number : {0.0, -1.0, -kInfinity, kNaN}) {
    cases.push_back({"a descendant numbered zero or below is in no line",
                     false,
                     index({{number, 1, 0}, {2, 2, 1}, {3, 3, 1}}),
                     2,
                     1,
                     "Q",
                     ChartOutcome::Finished,
                     {notFound},
                     {}});
  }
  cases.push_back({"an ancestor whose numbers are not finite leads nowhere",
                   false,
                   index({{1, 1, 0}, {kInfinity, 2, 1}, {kNaN, 2, 1}}),
                   2,
                   1,
                   "R",
                   ChartOutcome::ChooseAgain,
                   {notFound},
                   {}});
  // 2^60 halves down to 1, but nobody stands between them in the index.
  cases.push_back({"an ancestor past 2^53 breaks off where the line is missing",
                   false,
                   index({{1, 1, 0}, {std::exp2(60), 2, 1}}),
                   2,
                   1,
                   "Q",
                   ChartOutcome::Finished,
                   {"Father", "<R>e-enter or <Q>uit ?"},
                   {}});
  // The mother stands before the father, and five stray bytes follow.
  cases.push_back({"records out of order and a trailing part still give the line",
                   false,
                   index({{1, 1, 0}, {3, 3, 1}, {2, 2, 1}}) + "stray",
                   2,
                   1,
                   "",
                   ChartOutcome::Finished,
                   {" 1 > Father   LOOP", "Spouse: Mother   LOOP", " 2 > Base   LOOP"},
                   {}});
  // The father's family link 40000 reads as a family of zeros: no marriage
  // and no wife, and the line goes on to the base.
  cases.push_back({"a family link above 32767 past the end gives no spouse",
                   false,
                   index({{1, 1, 0}, {2, 2, 40000}}),
                   2,
                   1,
                   "",
                   ChartOutcome::Finished,
                   {" 1 > Father   LOOP", " 2 > Base   LOOP"},
                   {"Spouse:"}});
  // Asked for the lines from him to himself, the chart says he is both and
  // asks again, as after a person not found.
  cases.push_back({"a pedigree loop from the base to himself",
                   true,
                   index({{1, 1, 0}, {2, 1, 1}, {4, 1, 1}}),
                   1,
                   1,
                   "R",
                   ChartOutcome::ChooseAgain,
                   {"LOOP, Self  is both the ancestor and the descendant."},
                   {"I have located"}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DescendantSession session;
    PafDatabase db;
    if (c.loop) {
      db.addPerson(person("Loop", "Self", 'M'));
      db.setParents(1, db.addFamily({.husband = 1}));
    } else {
      db.addPerson(person("Loop", "Base", 'M'));
      db.addPerson(person("Loop", "Father", 'M'));
      db.addPerson(person("Loop", "Mother", 'F'));
      db.setParents(1, db.marry(2, 3));
    }
    db.write(session.dir_.path());
    session.dir_.write("trevol.idx", c.index);
    session.console_.typeLine(std::to_string(c.ancestor)).press("Y");
    session.console_.typeLine(std::to_string(c.descendant)).press("Y");
    // Neither disk nor printer; a key the question after a message ignores.
    session.console_.press("N").press(c.after);
    EXPECT_EQ(session.runChart(), c.outcome);
    EXPECT_EQ(session.console_.backend().keysLeft(), 0u);
    const std::string screen = session.console_.screen().text();
    for (const std::string& text : c.shown) EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    for (const std::string& text : c.notShown)
      EXPECT_EQ(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
}

}  // namespace
}  // namespace trevol
