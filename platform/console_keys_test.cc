// Key-choice waits, any-key waits and line input on the scripted console.

#include <gtest/gtest.h>

#include "platform/console.h"
#include "testing/scripted_console.h"

namespace trevol {
namespace {

TEST(KeyChoice, TypedAheadKeysAnswerLaterPromptsInOrderAndOthersAreDiscarded) {
  testing::ScriptedConsole scripted;
  scripted.press("xyQ3b");
  Console& console = scripted.console();
  EXPECT_EQ(console.waitForChoice("YN"), 'Y');
  EXPECT_EQ(console.waitForChoice("AB"), 'B') << "Q and 3 are not in the set";
  EXPECT_EQ(scripted.backend().keysLeft(), 0u);
  EXPECT_EQ(scripted.waitCount(), 5u);
}

TEST(KeyChoice, BothCasesOfALetterGiveTheUpperCase) {
  for (char key : {'d', 'D'}) {
    testing::ScriptedConsole scripted;
    scripted.press(std::string(1, key));
    EXPECT_EQ(scripted.console().waitForChoice("DAQ"), 'D');
  }
}

TEST(KeyChoice, AFunctionOrCursorKeyNeverAnswersEvenWithTheCodeOfALetter) {
  testing::ScriptedConsole scripted;
  scripted.pressExtended(extended_key::kF1)
      .pressExtended(static_cast<unsigned char>('Y'))
      .pressExtended(extended_key::kUp)
      .press("n");
  EXPECT_EQ(scripted.console().waitForChoice("YN"), 'N');
  EXPECT_EQ(scripted.waitCount(), 4u);
}

TEST(KeyChoice, NothingIsEchoedAndTheScreenStaysAsItWas) {
  testing::ScriptedConsole scripted;
  Console& console = scripted.console();
  console.printAt(13, "Question ? ");
  ScreenModel before = console.screen();
  int column = console.column();
  scripted.press("zzY");
  console.waitForChoice("YN");
  EXPECT_EQ(console.screen(), before);
  EXPECT_EQ(console.column(), column);
  EXPECT_EQ(scripted.atWait(1), before) << "an ignored key leaves the prompt unchanged";
}

TEST(KeyChoice, WaitingWithNoKeyLeftFailsTheTestInsteadOfHanging) {
  testing::ScriptedConsole scripted;
  scripted.console().print("Where am I");
  try {
    scripted.console().waitForChoice("YN");
    FAIL() << "an empty script must not be answered";
  } catch (const testing::ScriptExhausted& exhausted) {
    EXPECT_NE(std::string(exhausted.what()).find("Where am I"), std::string::npos);
  }
}

TEST(AnyKey, EndsOnAnyKeyFunctionKeysIncludedAndUsesOnlyOne) {
  for (bool extended : {false, true}) {
    testing::ScriptedConsole scripted;
    if (extended) {
      scripted.pressExtended(extended_key::kPageDown);
    } else {
      scripted.press("q");
    }
    scripted.press("y");
    scripted.console().waitAnyKey();
    EXPECT_EQ(scripted.backend().keysLeft(), 1u);
    EXPECT_EQ(scripted.console().waitForChoice("Y"), 'Y');
    EXPECT_EQ(scripted.row(1), "") << "the key is not echoed";
  }
}

TEST(LineInput, TakesTheLineAsTypedAndEchoesIt) {
  struct Case {
    const char* typed;
    const char* line;
  };
  for (Case c : {Case{"C:\\PAF", "C:\\PAF"}, Case{"  two  spaces  ", "  two  spaces  "}, Case{"", ""}}) {
    testing::ScriptedConsole scripted;
    scripted.console().printAt(15, "Prompt ");
    scripted.typeLine(c.typed);
    EXPECT_EQ(scripted.console().readLine(), c.line);
    EXPECT_EQ(scripted.screen().rowText(1).substr(14, 7 + std::string(c.line).size()),
              "Prompt " + std::string(c.line));
    EXPECT_EQ(scripted.screen().row(), 2);
    EXPECT_EQ(scripted.screen().column(), 1);
  }
}

TEST(LineInput, BackspaceAndDeleteEditTheLineAndItsEcho) {
  testing::ScriptedConsole scripted;
  Console& console = scripted.console();
  console.print("> ");
  scripted.press("\b").press("abX").press("\b").press("cZ").press("\x7f").press("d");
  scripted.pressExtended(extended_key::kLeft).press("\r");
  EXPECT_EQ(console.readLine(), "abcd");
  EXPECT_EQ(scripted.row(1), "> abcd");
  EXPECT_EQ(scripted.row(2), "");
}

TEST(LineInput, BackspaceAcrossAWrappedEchoErasesTheEndOfTheRowAbove) {
  testing::ScriptedConsole scripted;
  Console& console = scripted.console();
  console.printAt(75, "");
  scripted.press("123456").press("\b\b").press("\r");
  EXPECT_EQ(console.readLine(), "1234");
  EXPECT_EQ(scripted.row(1), std::string(74, ' ') + "1234");
  EXPECT_EQ(scripted.row(2), "");
}

TEST(LineInput, ControlCharactersAreNotTakenIntoTheLine) {
  testing::ScriptedConsole scripted;
  scripted.press("a\tb\x01").press("\r");
  EXPECT_EQ(scripted.console().readLine(), "ab");
}

}  // namespace
}  // namespace trevol
