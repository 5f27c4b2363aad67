#include "platform/console.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/cp437.h"

namespace trevol {
namespace {

// What the field takes of a key: its code-page byte for a name, its bytes
// as typed for a path; nothing for a control or function key, nor for a
// character a name cannot hold.
std::string_view takenByField(const Key& key, LineForm form) {
  // The code of a cursor key can equal that of a letter: 72 is both Up and 'H'.
  if (key.kind == Key::Kind::Extended) return {};
  // An uncoded key has code 0, so without the test for a character it would be dropped here and
  // never reach a path.
  if (key.isCharacter() && key.code < ' ') return {};
  switch (form) {
    case LineForm::CodePage:
      if (!key.isCharacter()) return {};
      // The view points into the key itself and is good only as long as that key lives.
      return {reinterpret_cast<const char*>(&key.code), 1};
    case LineForm::AsTyped: return key.typedBytes();
  }
  return {};
}

// A code-page answer is counted in characters because each is one byte; in a path an accented
// letter counts as two bytes or more.
std::string refusalLine(const LineField& field) {
  const std::string most = std::to_string(field.mostBytes);
  switch (field.form) {
    case LineForm::CodePage: return "This answer takes at most " + most + " characters; type it again.";
    case LineForm::AsTyped: return "A path takes at most " + most + " bytes; type it again.";
  }
  return {};
}

}  // namespace

Key Key::character(unsigned char ch) {
  Key key{Kind::Character, ch, {}, 0};
  std::string utf8;
  if (ch < 0x80) {
    utf8 += static_cast<char>(ch);
  } else {
    appendUtf8(utf8, cp437ToUnicode(ch));
  }
  // The copy has no bound of its own: it relies on a code page 437 character taking at most three
  // bytes of UTF-8, within the four there are.
  std::copy(utf8.begin(), utf8.end(), key.typed.begin());
  key.typedLength = static_cast<std::uint8_t>(utf8.size());
  return key;
}

Key Key::uncoded(std::string_view bytes) {
  Key key{Kind::Uncoded, 0, {}, 0};
  // The length is limited before it is narrowed and used for the copy, so of five bytes the first
  // four are kept.
  key.typedLength = static_cast<std::uint8_t>(std::min(bytes.size(), kMostTypedBytes));
  std::copy_n(bytes.begin(), key.typedLength, key.typed.begin());
  return key;
}

void Console::clear() {
  screen_.clear();
  changed();
}

void Console::moveTo(int row, int column) {
  screen_.moveTo(row, column);
  changed();
}

void Console::moveToColumn(int column) {
  screen_.moveToColumn(column);
  changed();
}

void Console::print(std::string_view text) {
  screen_.print(text);
  changed();
}

void Console::printBright(std::string_view text) {
  screen_.setColour(Colour::Bright);
  screen_.print(text);
  // The colour set before the call is not brought back; a caller that was printing in another has
  // to set it again.
  screen_.setColour(Colour::Normal);
  changed();
}

void Console::printMarked(std::string_view text) {
  for (;;) {
    // For "<{D}>escendant" the brace is at 1 and its partner at 3: "<" is printed normal, "D"
    // bright, and the next round starts at ">".
    std::size_t open = text.find('{');
    screen_.print(text.substr(0, open));
    if (open == std::string_view::npos) break;
    std::size_t close = text.find('}', open);
    screen_.setColour(Colour::Bright);
    // Without a closing brace the count is huge and substr cuts it to the rest of the text, which
    // is all printed bright.
    screen_.print(text.substr(open + 1, close - open - 1));
    screen_.setColour(Colour::Normal);
    // This must end the loop: close + 1 would wrap to 0, nothing would be removed and the same
    // text would print for ever.
    if (close == std::string_view::npos) break;
    text.remove_prefix(close + 1);
  }
  changed();
}

void Console::printMarkedAt(int column, std::string_view text) {
  screen_.moveToColumn(column);
  printMarked(text);
}

void Console::endLine() {
  screen_.endLine();
  changed();
}

void Console::printLine(std::string_view text) {
  screen_.print(text);
  screen_.endLine();
  changed();
}

void Console::printAt(int column, std::string_view text) {
  screen_.moveToColumn(column);
  screen_.print(text);
  changed();
}

char Console::waitForChoice(std::string_view choices) {
  for (;;) {
    Key key = backend_.waitKey(screen_);
    if (!key.isCharacter()) continue;
    char upper = static_cast<char>(std::toupper(key.code));
    // The limit of 128 keeps accented letters from answering, whatever toupper makes of them in
    // the current locale.
    if (key.code < 128 && choices.find(upper) != std::string_view::npos) return upper;
  }
}

void Console::waitAnyKey() { backend_.waitKey(screen_); }

std::string Console::readLine(const LineField& field) {
  // Saved before the first round, because a refusal prints in normal colour and the new answer
  // must echo as the first did.
  const Colour echo = screen_.colour();
  for (;;) {
    // Taken anew each round, before any echo lands on the row, as a refusal moves the question to
    // another row.
    Question question = questionBeforeCursor();
    if (std::optional<std::string> answer = readAnswer(field)) return *answer;
    refuseAnswer(field, question, echo);
  }
}

std::optional<std::string> Console::readAnswer(const LineField& field) {
  std::string answer;
  // The bytes each key added, so that a Backspace takes back one key.
  std::vector<std::uint8_t> keyBytes;
  bool keysLeftOut = false;
  for (;;) {
    Key key = backend_.waitKey(screen_);
    if (key.isCharacter() && key.code == kEnterKey) break;
    if (key.isCharacter() && (key.code == kBackspaceKey || key.code == kDeleteCharKey)) {
      if (!keyBytes.empty()) {
        answer.resize(answer.size() - keyBytes.back());
        keyBytes.pop_back();
        eraseLastTyped();
        // The user has seen where the field ended and shortened the answer.
        keysLeftOut = false;
      }
      continue;
    }
    std::string_view taken = takenByField(key, field.form);
    if (taken.empty()) continue;
    if (taken.size() > field.mostBytes - answer.size()) {
      keysLeftOut = true;
      continue;
    }
    answer += taken;
    keyBytes.push_back(static_cast<std::uint8_t>(taken.size()));
    echoTyped(key);
  }
  screen_.endLine();
  changed();
  if (keysLeftOut) return std::nullopt;
  return answer;
}

// A character the screen cannot show stands as "?" in the echo.
void Console::echoTyped(const Key& key) {
  const char shown = key.isCharacter() ? static_cast<char>(key.code) : kUnshownCharacter;
  screen_.print(std::string_view(&shown, 1));
  changed();
}

// The question is what the row holds before the cursor, from its first
// character that is not a blank: the prompt of a line input.
Console::Question Console::questionBeforeCursor() const {
  const ScreenModel& screen = screen_;
  Question question;
  question.column = screen.column();
  for (int column = 1; column < screen.column() && column <= kScreenColumns; ++column) {
    Cell cell = screen.cell(screen.row(), column);
    // Only leading blanks are skipped; those inside and at the end belong to the question, so the
    // cursor lands in the same place again.
    if (question.cells.empty() && cell.ch == ' ') continue;
    if (question.cells.empty()) question.column = column;
    question.cells.push_back(cell);
  }
  return question;
}

void Console::refuseAnswer(const LineField& field, const Question& question, Colour echo) {
  screen_.setColour(Colour::Normal);
  screen_.moveToColumn(question.column);
  screen_.print(refusalLine(field));
  screen_.endLine();
  screen_.moveToColumn(question.column);
  for (const Cell& cell : question.cells) {
    // Set cell by cell, since a prompt may mix bright and normal parts.
    screen_.setColour(cell.colour);
    screen_.print(std::string_view(reinterpret_cast<const char*>(&cell.ch), 1));
  }
  screen_.setColour(echo);
  changed();
}

std::string Console::readLineInPlace(Place field, Place refusal, const LineField& form) {
  const Colour echo = screen_.colour();
  // What the echo may write over (the rows below the field too, where it
  // wraps), to stand again as it was when the answer is refused. The last
  // row is left out: printing its last cell would scroll the screen.
  std::vector<Cell> before;
  for (int row = field.row; row < kScreenRows; ++row) {
    for (int column = row == field.row ? field.column : 1; column <= kScreenColumns; ++column) {
      before.push_back(screen_.cell(row, column));
    }
  }
  bool refused = false;
  for (;;) {
    screen_.moveTo(field.row, field.column);
    if (std::optional<std::string> answer = readAnswer(form)) {
      if (refused) {
        Place after{screen_.row(), screen_.column()};
        screen_.setColour(Colour::Normal);
        screen_.moveTo(refusal.row, refusal.column);
        screen_.print(std::string(refusalLine(form).size(), ' '));
        screen_.setColour(echo);
        screen_.moveTo(after.row, after.column);
        changed();
      }
      return *answer;
    }
    screen_.moveTo(field.row, field.column);
    for (const Cell& cell : before) {
      screen_.setColour(cell.colour);
      screen_.print(std::string_view(reinterpret_cast<const char*>(&cell.ch), 1));
    }
    screen_.setColour(Colour::Normal);
    screen_.moveTo(refusal.row, refusal.column);
    screen_.print(refusalLine(form));
    screen_.setColour(echo);
    refused = true;
    changed();
  }
}

// Steps the cursor back over the last echoed character (to the end of the
// row above when the echo had wrapped) and blanks it.
void Console::eraseLastTyped() {
  int row = screen_.row();
  int column = screen_.column() - 1;
  if (column < 1) {
    // At the top left corner there is no cell to go back to.
    if (row == 1) return;
    --row;
    column = kScreenColumns;
  }
  screen_.moveTo(row, column);
  screen_.print(" ");
  // Printing the blank moved the cursor on, so it is set back for the next key.
  screen_.moveTo(row, column);
  changed();
}

}  // namespace trevol
