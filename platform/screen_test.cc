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

TEST(ScreenModel, KeepsTheColourOfEachCell) {
  ScreenModel screen;
  screen.print("<");
  screen.setColour(Colour::Bright);
  screen.print("D");
  screen.setColour(Colour::Normal);
  screen.print(">escendant");
  EXPECT_EQ(testing::rowColours(screen, 1), "nB");
}

}  // namespace
}  // namespace trevol
