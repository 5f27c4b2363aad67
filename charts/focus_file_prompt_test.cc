/*
 * Runs the focus file prompt against a scripted console and a temporary directory, then checks
 * both the screen rows and the bytes on disk. Keys are queued with typeLine before the call,
 * because askForFocusFile reads its answer while it runs. The expected file contents come from
 * focusBytes, given the name exactly as typed.
 */
#include "charts/focus_file_prompt.h"

#include <gtest/gtest.h>

#include "testing/focus_bytes.h"
#include "testing/session_fixture.h"

namespace trevol {
namespace {

using testing::focusBytes;
using testing::sameBytes;

struct FocusFilePrompt : ::testing::Test, testing::SessionFixture {
  FocusFilePrompt() { settings_.pafDirectory = dir_.withSeparator(); }
};

TEST_F(FocusFilePrompt, CreationAsksForTheNameAndWritesNameSpacesAndAnEmptyBitmap) {
  struct Case {
    const char* typed;
    std::string stored;
  };
  // Exactly 41 characters, the longest name the field takes.
  const std::string name41 = "Descendants of Johann Georg Miller, Baden";
  for (const Case& c :
       {Case{"X", "X"}, Case{"", ""}, Case{"  Smith family  ", "  Smith family  "}, Case{name41.c_str(), name41}}) {
    // A new directory for each case, so that every file gets number 00 again.
    testing::TempDir paf;
    settings_.pafDirectory = paf.withSeparator();
    console_.typeLine(c.typed);
    // The returned pointer is a temporary that dies at the end of this statement, so the file is
    // closed before its bytes are read and the open files are counted.
    const std::string focusPath = askForFocusFile(context_)->path();
    EXPECT_TRUE(sameBytes(paf.read("IFOCUS00.DAT"), focusBytes(c.stored))) << "name " << c.typed;
    EXPECT_EQ(focusPath, paf.file("IFOCUS00.DAT"));
    EXPECT_EQ(files_.openCount(), 0u);
  }
}

// A name longer than the 41 bytes of its field is refused, never cut: one
// line says so, the prompt stands again and the name typed then is used.
TEST_F(FocusFilePrompt, ANameLongerThanItsFieldIsRefusedAndAskedAgain) {
  console_.typeLine("Descendants of Johann Georg Miller, Baden-Wuerttemberg").typeLine("Miller line");
  askForFocusFile(context_);

  const std::string indent(12, ' ');
  // 12 spaces, 27 characters of prompt and 41 of name make 80, a full row.
  EXPECT_EQ(console_.row(1), indent + "Enter name for Focus File: Descendants of Johann Georg Miller, Baden");
  // The 41 characters fill the row to its end; Enter then moves on a row.
  EXPECT_EQ(console_.row(2), "");
  EXPECT_EQ(console_.row(3), indent + "This answer takes at most 41 characters; type it again.");
  EXPECT_EQ(console_.row(4), indent + "Enter name for Focus File: Miller line");
  EXPECT_EQ(console_.row(6), indent + "Creating " + dir_.file("IFOCUS00.DAT") + " (Miller line)");
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), focusBytes("Miller line")));
}

TEST_F(FocusFilePrompt, CreationShowsPromptEmptyLineAndAnnouncementFromColumn13) {
  // Starts the prompt on row 2, to show that it leaves row 1 in use and goes on below it.
  console_.console().printAt(1, "before");
  console_.console().endLine();
  console_.typeLine("Miller line");
  const std::string focusPath = askForFocusFile(context_)->path();

  const std::string indent(12, ' ');
  EXPECT_EQ(console_.row(2), indent + "Enter name for Focus File: Miller line");
  EXPECT_EQ(console_.row(3), "");
  EXPECT_EQ(console_.row(4), indent + "Creating " + dir_.file("IFOCUS00.DAT") + " (Miller line)");
  // Enter moves from row 2 to 3, the first endLine to row 4, and the one after the announcement to
  // row 5.
  EXPECT_EQ(console_.screen().row(), 5);
  EXPECT_EQ(console_.screen().column(), 1);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(testing::rowColours(console_.screen(), row), "");
}

// The earlier file holds number 00, so the new one must get 01.
TEST_F(FocusFilePrompt, CreationTakesTheNextFreeNumberAndNeverTouchesEarlierFocusFiles) {
  const std::string earlier = focusBytes("Earlier");
  dir_.write("IFOCUS00.DAT", earlier);
  console_.typeLine("Second");
  const std::string focusPath = askForFocusFile(context_)->path();
  EXPECT_EQ(focusPath, dir_.file("IFOCUS01.DAT"));
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), earlier));
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS01.DAT"), focusBytes("Second")));
}

TEST_F(FocusFilePrompt, AFocusFileThatCannotBeCreatedFailsAndLeavesNoFileOpen) {
  // This directory is never made, so the failure comes after the name has been read.
  settings_.pafDirectory = dir_.file("missing") + "/";
  console_.typeLine("X");
  EXPECT_THROW(askForFocusFile(context_), Failure);
  EXPECT_EQ(files_.openCount(), 0u);
}

}  // namespace
}  // namespace trevol
