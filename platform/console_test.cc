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
    for (const std::string& text : {std::string(), std::string("  1 MILLER, Anna"), std::string(80, 'f'),
                                    std::string(85, 'w')}) {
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
       {{"<", false}, {"D", true}, {">escendant chart or <", false}, {"A", true},
        {">hnentafel or <Q>uit ? ", false}}},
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
