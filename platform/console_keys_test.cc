// Key-choice waits, any-key waits and line input on the scripted console.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "testing/scripted_console.h"

namespace trevol {
namespace {

// Of the five keys, x is dropped and y answers the first prompt; Q and 3 are dropped and b answers
// the second. Each key costs one wait, discarded or not.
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

// The middle key carries the code of 'Y' but is of the extended kind, so a wait that compared
// codes alone would answer 'Y' here. All four keys are used up before n answers.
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
  // A copy, so that it keeps the state before the wait while the console's own model may change.
  ScreenModel before = console.screen();
  int column = console.column();
  scripted.press("zzY");
  console.waitForChoice("YN");
  EXPECT_EQ(console.screen(), before);
  EXPECT_EQ(console.column(), column);
  EXPECT_EQ(scripted.atWait(1), before) << "an ignored key leaves the prompt unchanged";
}

// The screen text is expected in the exception's message, so that a failing test tells at which
// prompt its script ran dry.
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
    // A second key behind the first shows that the wait takes one and leaves the rest for the next
    // prompt.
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
    // The prompt starts at column 15, offset 14, and is 7 characters long. The full row text is
    // cut to length here because row() drops trailing blanks, which the second case must show.
    EXPECT_EQ(scripted.screen().rowText(1).substr(14, 7 + std::string(c.line).size()), "Prompt " + std::string(c.line));
    // Enter has moved the cursor to the start of the next row, also for an empty answer.
    EXPECT_EQ(scripted.screen().row(), 2);
    EXPECT_EQ(scripted.screen().column(), 1);
  }
}

TEST(LineInput, BackspaceAndDeleteEditTheLineAndItsEcho) {
  testing::ScriptedConsole scripted;
  Console& console = scripted.console();
  console.print("> ");
  // The first Backspace meets an empty answer and must leave the prompt alone. Then abX becomes
  // ab, cZ becomes c after Delete, and d completes abcd.
  scripted.press("\b").press("abX").press("\b").press("cZ").press("\x7f").press("d");
  // The cursor key is neither taken nor moves the cursor; editing is at the end of the line only.
  scripted.pressExtended(extended_key::kLeft).press("\r");
  EXPECT_EQ(console.readLine(), "abcd");
  EXPECT_EQ(scripted.row(1), "> abcd");
  EXPECT_EQ(scripted.row(2), "");
}

TEST(LineInput, BackspaceAcrossAWrappedEchoErasesTheEndOfTheRowAbove) {
  testing::ScriptedConsole scripted;
  Console& console = scripted.console();
  // Prints nothing and only sets the column: six characters from column 75 fill the row up to
  // column 80, so the echo has reached the edge when the first Backspace comes.
  console.printAt(75, "");
  scripted.press("123456").press("\b\b").press("\r");
  EXPECT_EQ(console.readLine(), "1234");
  // The two keys taken back stood in columns 80 and 79, which leaves 1 to 4 in columns 75 to 78
  // behind 74 blanks.
  EXPECT_EQ(scripted.row(1), std::string(74, ' ') + "1234");
  EXPECT_EQ(scripted.row(2), "");
}

// What each field takes of what is typed at the terminal: a name the
// code-page bytes (a character without one is not taken, nor shown), a
// path the bytes as they came, "?" on the screen for what the code page
// lacks. Backspace takes back one character, whatever its bytes.
TEST(LineInput, EachFieldTakesItsFormOfWhatIsTyped) {
  struct Case {
    const char* what;
    LineField field;
    std::string sent;
    std::string answer;
    std::string echo;
  };
  // Some literals are split because a hex escape runs on through every hex digit: written in one
  // piece, the b after \xAC would become part of the escape. The echo is given in code-page bytes,
  // so the two bytes C3 A9 of a path show as the single byte 82.
  const std::vector<Case> cases = {
      {"name, accented", kAnswerField, "M\xC3\xBCller", "M\x81ller", "M\x81ller"},
      {"name, euro sign not taken", kAnswerField,
       "a\xE2\x82\xAC"
       "b",
       "ab", "ab"},
      {"name, a byte that is no UTF-8 not taken", kAnswerField,
       "a\xE9"
       "b",
       "ab", "ab"},
      {"path, accented", kPathField, "/d/Caf\xC3\xA9", "/d/Caf\xC3\xA9", "/d/Caf\x82"},
      {"path, euro sign", kPathField, "/d/\xE2\x82\xAC", "/d/\xE2\x82\xAC", "/d/?"},
      {"path, Latin-1 byte", kPathField, "/d/\xE9t\xE9", "/d/\xE9t\xE9", "/d/?t?"},
      {"path, backspace over a character of three bytes", kPathField,
       "/d/\xE2\x82\xAC\b"
       "x",
       "/d/x", "/d/x"},
      {"path, backspace over an accented letter", kPathField,
       "/\xC3\xA9\x7f"
       "e",
       "/e", "/e"},
      {"path, blanks and quotes as typed", kPathField, " '/d/a b' ", " '/d/a b' ", " '/d/a b'"},
  };
  for (const Case& c : cases) {
    testing::ScriptedConsole scripted;
    scripted.console().print("> ");
    // Sent as terminal bytes, not as ready-made keys, so that the decoding into characters is
    // tested along with the field.
    scripted.typeTerminalLine(c.sent);
    EXPECT_EQ(scripted.console().readLine(c.field), c.answer) << c.what;
    // The last case ends its answer in a blank that its expected echo lacks, as row() leaves out
    // trailing blanks.
    EXPECT_EQ(scripted.row(1), "> " + c.echo) << c.what;
  }
}

// An answer fits when its bytes are at most the field's; one key more than
// fits is not taken, and the answer is refused at Enter with a line, the
// question stands again below it, colours and all, and the answer typed
// then is used. Nothing is ever cut and used.
TEST(LineInput, AnAnswerLongerThanItsFieldIsRefusedAndAskedAgain) {
  struct Case {
    const char* what;
    LineField field;
    std::string first;
    bool refused;
    std::string refusal;
  };
  const std::string longestPath = "/" + std::string(kPathField.mostBytes - 1, 'p');
  const std::string pathRefusal =
      "A path takes at most " + std::to_string(kPathField.mostBytes) + " bytes; type it again.";
  const std::vector<Case> cases = {
      {"name of 5, 5 typed", {LineForm::CodePage, 5}, "abcde", false, ""},
      {"name of 5, 6 typed",
       {LineForm::CodePage, 5},
       "abcdef",
       true,
       "This answer takes at most 5 characters; type it again."},
      // The sixth key is not taken; once one is taken back the answer is
      // what the field shows.
      {"name of 5, 6 typed, one taken back", {LineForm::CodePage, 5}, "abcdef\b", false, ""},
      {"name of 5, 7 typed, one taken back, one more typed", {LineForm::CodePage, 5}, "abcdefg\bx", false, ""},
      {"answer of 255, 255 typed", kAnswerField, std::string(255, 'a'), false, ""},
      {"answer of 255, 256 typed", kAnswerField, std::string(256, 'a'), true,
       "This answer takes at most 255 characters; type it again."},
      {"path as long as the PAF directory can be", kPathField, longestPath, false, ""},
      {"path a byte longer", kPathField, longestPath + "q", true, pathRefusal},
      {"path whose last character's two bytes do not fit", kPathField,
       longestPath.substr(0, kPathField.mostBytes - 1) + "\xC3\xA9", true, pathRefusal},
      {"a line read for its Enter alone", kUnusedAnswer, std::string(5000, 'k'), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScriptedConsole scripted;
    Console& console = scripted.console();
    console.printMarkedAt(15, "Enter {drive:\\path} here ? ");
    console.setColour(Colour::Bright);
    scripted.typeTerminalLine(c.first).typeTerminalLine("again");
    const std::string answer = console.readLine(c.field);
    if (!c.refused) {
      // What the field shows: keys past it are not taken, a Backspace takes
      // back the last key taken.
      std::string expected;
      for (char ch : c.first) {
        if (ch == '\b') {
          expected.pop_back();
        } else if (expected.size() < c.field.mostBytes) {
          expected += ch;
        }
      }
      EXPECT_EQ(answer, expected);
      EXPECT_EQ(scripted.backend().keysLeft(), std::string("again").size() + 1);
      continue;
    }
    EXPECT_EQ(answer, "again");
    // The refusal stands on the row after the echo, and the question on the
    // row after it, where the answer is typed again in the echo's colour.
    const int refusalRow = console.row() - 2;
    EXPECT_EQ(scripted.row(refusalRow), std::string(14, ' ') + c.refusal);
    EXPECT_EQ(testing::rowColours(console.screen(), refusalRow), "");
    EXPECT_EQ(scripted.row(refusalRow + 1), std::string(14, ' ') + "Enter drive:\\path here ? again");
    EXPECT_EQ(testing::rowColours(console.screen(), refusalRow + 1),
              std::string(20, 'n') + std::string(11, 'B') + std::string(8, 'n') + std::string(5, 'B'));
    EXPECT_EQ(console.screen().colour(), Colour::Bright);
  }
}

// Tab and the byte 01 lie below the blank and are dropped. Unlike keys that do not fit, they do
// not cause a refusal: the first Enter returns the answer.
TEST(LineInput, ControlCharactersAreNotTakenIntoTheLine) {
  testing::ScriptedConsole scripted;
  scripted.press("a\tb\x01").press("\r");
  EXPECT_EQ(scripted.console().readLine(), "ab");
}

}  // namespace
}  // namespace trevol
