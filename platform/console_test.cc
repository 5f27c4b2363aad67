// Console output as the backend is told of it.

#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace trevol {
namespace {

// Counts the changes it is told of; never waits for a key.
class CountingBackend final : public ConsoleBackend {
 public:
  Key waitKey(const ScreenModel&) override { return Key::character(kEnterKey); }
  void screenChanged(const ScreenModel&) override { ++changes; }
  int changes = 0;
};

TEST(PrintLine, ShowsWhatPrintAndEndLineShowAsOneChange) {
  // From the middle of the screen and from its last row, where the line end
  // scrolls; lines that are empty, fit, fill a row exactly and wrap.
  for (int startRow : {3, kScreenRows}) {
    for (const std::string& text :
         {std::string(), std::string("  1 MILLER, Anna"), std::string(80, 'f'), std::string(85, 'w')}) {
      SCOPED_TRACE("row " + std::to_string(startRow) + ", " + std::to_string(text.size()) + " characters");
      CountingBackend lineBackend;
      Console byLine(lineBackend);
      CountingBackend partsBackend;
      Console byParts(partsBackend);
      for (Console* console : {&byLine, &byParts}) {
        console->printAt(5, "before");
        console->moveTo(startRow, 3);
      }
      lineBackend.changes = 0;
      byLine.printLine(text);
      byParts.print(text);
      byParts.endLine();

      EXPECT_EQ(byLine.screen(), byParts.screen()) << byLine.screen().text();
      EXPECT_EQ(byLine.row(), byParts.row());
      EXPECT_EQ(byLine.column(), 1);
      EXPECT_EQ(lineBackend.changes, 1);
    }
  }
}

// Told of every change but keeps the screen only at the changes it is
// asked to, as a throttled terminal draws it.
class SamplingBackend final : public ConsoleBackend {
 public:
  Key waitKey(const ScreenModel&) override { return Key::character(kEnterKey); }
  void screenChanged(const ScreenModel& screen) override {
    ++lines;
    if (readEvery > 0 && lines % readEvery == 0) seen.push_back(screen);
  }
  int readEvery = 0;
  int lines = 0;
  std::vector<ScreenModel> seen;
};

// Lines of every shape: empty, short, a full row, wrapping once and twice.
std::string lineOfEveryShape(int n) {
  static const std::size_t kLengths[] = {0, 17, 80, 85, 3, 170, 42};
  std::string text = std::to_string(n) + ':';
  text.resize(kLengths[static_cast<std::size_t>(n) % std::size(kLengths)], static_cast<char>('a' + n % 26));
  return text;
}

// Lines of one row each, as most chart lines are: the fewest rows a number
// of lines can take.
std::string shortLine(int n) { return "  " + std::to_string(n) + " MILLER, Anna"; }

// Line after line, the screen is, cell by cell, what printing each line and
// ending it makes of it, over old text on every row, from the middle and
// from the last row, for counts around the screen height and beyond, each
// line one change.
TEST(PrintLine, ManyLinesShowAsPrintingAndEndingEachLine) {
  struct Shape {
    const char* name;
    std::string (*line)(int);
  };
  for (const Shape& shape : {Shape{"lines of every shape", lineOfEveryShape}, Shape{"short lines", shortLine}}) {
    for (int startRow : {3, kScreenRows}) {
      for (int count : {1, 2, 22, 23, 24, 25, 26, 27, 30, 35, 40, 45, 50, 63, 64, 65, 66, 90, 200, 1001}) {
        SCOPED_TRACE(std::string(shape.name) + ", row " + std::to_string(startRow) + ", " + std::to_string(count) +
                     " lines");
        SamplingBackend backend;
        Console console(backend);
        ScreenModel expected;
        for (int row = 1; row <= kScreenRows; ++row) {
          std::string old(kScreenColumns - 1, static_cast<char>('A' + row));
          console.moveTo(row, 1);
          console.print(old);
          expected.moveTo(row, 1);
          expected.print(old);
        }
        console.moveTo(startRow, 3);
        expected.moveTo(startRow, 3);
        console.setColour(Colour::Bright);
        expected.setColour(Colour::Bright);
        backend.lines = 0;
        for (int n = 0; n < count; ++n) {
          console.printLine(shape.line(n));
          expected.print(shape.line(n));
          expected.endLine();
        }
        EXPECT_EQ(console.row(), expected.row());
        EXPECT_EQ(console.column(), expected.column());
        EXPECT_EQ(console.screen(), expected) << console.screen().text();
        EXPECT_EQ(backend.lines, count);
        // What follows the lines lands where it would have.
        console.print("after");
        expected.print("after");
        EXPECT_EQ(console.screen(), expected) << console.screen().text();
      }
    }
  }
}

// A backend that keeps the screen at some lines sees, each time, the screen
// with every line before it.
TEST(PrintLine, BackendReadingNowAndThenSeesEveryLineBeforeIt) {
  SamplingBackend backend;
  backend.readEvery = 37;
  Console console(backend);
  ScreenModel expected;
  std::vector<ScreenModel> expectedSeen;
  for (int n = 1; n <= 400; ++n) {
    console.printLine(lineOfEveryShape(n));
    expected.print(lineOfEveryShape(n));
    expected.endLine();
    if (n % backend.readEvery == 0) expectedSeen.push_back(expected);
  }
  ASSERT_EQ(backend.seen.size(), expectedSeen.size());
  for (std::size_t i = 0; i < expectedSeen.size(); ++i) {
    EXPECT_EQ(backend.seen[i], expectedSeen[i]) << "read " << i << ":\n" << backend.seen[i].text();
  }
  EXPECT_EQ(console.screen(), expected);
}

// The marked text and the same text printed in parts with printBright give
// the same screen, cell by cell and colour by colour, and leave the same
// colour set after them.
TEST(PrintMarked, ShowsTheMarkedPartsAsPrintBrightShowsThem) {
  struct Case {
    std::string marked;
    std::vector<std::pair<std::string, bool>> parts;  // text, bright
  };
  const std::vector<Case> cases = {
      {"no marks at all", {{"no marks at all", false}}},
      {"<{D}>escendant chart or <{A}>hnentafel or <Q>uit ? ",
       {{"<", false}, {"D", true}, {">escendant chart or <", false}, {"A", true}, {">hnentafel or <Q>uit ? ", false}}},
      {"{PAF} first", {{"PAF", true}, {" first", false}}},
      {"ends {bright}", {{"ends ", false}, {"bright", true}}},
      {"<{B}oth", {{"<", false}, {"B", true}, {"oth", false}}},
      {"{}empty mark", {{"", true}, {"empty mark", false}}},
  };
  for (const Case& c : cases) {
    // Once from normal white and once from bright, as line input leaves it.
    for (Colour before : {Colour::Normal, Colour::Bright}) {
      SCOPED_TRACE(c.marked);
      CountingBackend markedBackend;
      Console marked(markedBackend);
      CountingBackend partsBackend;
      Console parts(partsBackend);
      marked.setColour(before);
      parts.setColour(before);
      marked.printMarkedAt(7, c.marked);
      parts.moveToColumn(7);
      for (const auto& [text, bright] : c.parts) bright ? parts.printBright(text) : parts.print(text);

      EXPECT_EQ(marked.screen(), parts.screen()) << marked.screen().text();
      EXPECT_EQ(marked.column(), parts.column());
      EXPECT_EQ(marked.screen().colour(), parts.screen().colour());
      EXPECT_EQ(markedBackend.changes, 1);
    }
  }
}

}  // namespace
}  // namespace trevol
