#include "platform/screen.h"

#include <gtest/gtest.h>

#include "testing/scripted_console.h"

namespace trevol {
namespace {

using testing::trimmedRow;

TEST(ScreenModel, MoveToColumnPadsOrStartsANewLine) {
  ScreenModel screen;
  screen.print("abc");
  screen.moveToColumn(4);  // the cursor is there: nothing printed
  EXPECT_EQ(screen.column(), 4);
  screen.moveToColumn(10);
  screen.print("x");
  EXPECT_EQ(trimmedRow(screen, 1), "abc      x");
  screen.moveToColumn(5);  // left of the cursor: a new line first
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 5);
}

TEST(ScreenModel, WrapsAfterColumn80AndScrollsPastRow25) {
  ScreenModel screen;
  screen.print(std::string(80, 'a'));
  EXPECT_EQ(screen.row(), 2);
  EXPECT_EQ(screen.column(), 1);
  for (int i = 0; i < 30; ++i) {
    screen.print("line " + std::to_string(i));
    screen.endLine();
  }
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(trimmedRow(screen, 24), "line 29");
  EXPECT_EQ(trimmedRow(screen, 25), "");
}

TEST(ScreenModel, ScrollingManyTimesKeepsTheRowsInOrder) {
  // More lines than rows, several times over, with lines that wrap and
  // one that fills its row exactly.
  ScreenModel screen;
  for (int i = 1; i <= 100; ++i) {
    screen.print(i % 7 == 0 ? std::string(85, 'w') : i % 11 == 0 ? std::string(80, 'f') : "line " + std::to_string(i));
    screen.endLine();
  }
  // From the bottom up: 100, 99 (a full row and the empty row its line end
  // leaves), 98 (wrapped over two rows), 97 to 92, 91 (two rows), 90, 89,
  // 88 (a full row), 87 to 85, 84 (two rows), 83 and 82.
  EXPECT_EQ(trimmedRow(screen, 1), "line 82");
  EXPECT_EQ(trimmedRow(screen, 2), "line 83");
  EXPECT_EQ(trimmedRow(screen, 3), std::string(80, 'w'));
  EXPECT_EQ(trimmedRow(screen, 4), "wwwww");
  EXPECT_EQ(trimmedRow(screen, 5), "line 85");
  EXPECT_EQ(trimmedRow(screen, 8), std::string(80, 'f'));
  EXPECT_EQ(trimmedRow(screen, 9), "");
  EXPECT_EQ(trimmedRow(screen, 14), "line 92");
  EXPECT_EQ(trimmedRow(screen, 22), std::string(80, 'f'));
  EXPECT_EQ(trimmedRow(screen, 23), "");
  EXPECT_EQ(trimmedRow(screen, 24), "line 100");
  EXPECT_EQ(trimmedRow(screen, 25), "");
  EXPECT_EQ(screen.row(), 25);

  // A screen with the same rows, reached without scrolling, is equal.
  ScreenModel same;
  for (int row = 1; row <= kScreenRows; ++row) {
    same.moveTo(row, 1);
    same.print(trimmedRow(screen, row));
  }
  EXPECT_EQ(same, screen);
  same.moveTo(25, 1);
  same.print("x");
  EXPECT_FALSE(same == screen);
  screen.clear();
  EXPECT_EQ(screen, ScreenModel());
  EXPECT_EQ(screen.text(), ScreenModel().text());
}

// A row that scrolls in again shows nothing of what it held, in any
// column and colour: not before a print that starts within it, nor after.
TEST(ScreenModel, ARowScrolledInAgainShowsNothingOfWhatItHeld) {
  ScreenModel screen;
  screen.setColour(Colour::Bright);
  for (int row = 1; row <= kScreenRows; ++row) screen.print(std::string(80, 'o'));
  screen.setColour(Colour::Normal);
  // The last print scrolled the screen once: row 25 is the old row 1.
  ASSERT_EQ(screen.row(), kScreenRows);
  screen.moveTo(kScreenRows, 40);
  screen.print("new");
  screen.moveToColumn(50);
  screen.print("x");
  EXPECT_EQ(screen.rowText(kScreenRows),
            std::string(39, ' ') + "new" + std::string(7, ' ') + "x" + std::string(30, ' '));
  for (int column : {1, 39, 43, 49, 51, 80}) {
    SCOPED_TRACE("column " + std::to_string(column));
    EXPECT_EQ(screen.cell(kScreenRows, column), Cell{});
  }
  ScreenModel same;
  same.setColour(Colour::Bright);
  for (int row = 1; row < kScreenRows; ++row) {
    same.moveTo(row, 1);
    same.print(std::string(79, 'o'));
    same.moveToColumn(80);
    same.print("o");
  }
  same.setColour(Colour::Normal);
  same.moveTo(kScreenRows, 40);
  same.print("new");
  same.moveTo(kScreenRows, 50);
  same.print("x");
  EXPECT_EQ(same, screen);
  EXPECT_EQ(same.text(), screen.text());

  // A bright cell on that row leaves the others as they were.
  screen.setColour(Colour::Bright);
  screen.moveTo(kScreenRows, 60);
  screen.print("B");
  EXPECT_EQ(screen.cell(kScreenRows, 40), (Cell{'n', Colour::Normal}));
  EXPECT_EQ(screen.cell(kScreenRows, 55), Cell{});
  EXPECT_EQ(screen.cell(kScreenRows, 60), (Cell{'B', Colour::Bright}));
  EXPECT_EQ(screen.cell(kScreenRows - 1, 60), (Cell{'o', Colour::Bright}));
}

TEST(ScreenModel, KeepsTheColourOfEachCell) {
  ScreenModel screen;
  screen.print("<");
  screen.setColour(Colour::Bright);
  screen.print("D");
  screen.setColour(Colour::Normal);
  screen.print(">escendant");
  EXPECT_EQ(testing::rowColours(screen, 1), "nB");
}

TEST(RowWithPath, APathTooLongLosesItsStartAndTheRestStaysWhole) {
  struct Case {
    const char* what;
    std::size_t width;
    std::string row;
  };
  const Case cases[] = {
      {"room for all", 40, "Run trevol-import /paf/ROYALS.GED DIR"},
      {"the path loses its start", 30, "Run trevol-import ...S.GED DIR"},
      {"no room for the path", 22, "Run trevol-import ... "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rowWithPath("Run trevol-import ", "/paf/ROYALS.GED", " DIR", c.width), c.row);
  }
}

}  // namespace
}  // namespace trevol
