// Console output as the backend is told of it.

#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace trevol
