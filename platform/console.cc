#include "platform/console.h"

#include <cctype>

namespace trevol {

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
  screen_.setColour(Colour::Normal);
  changed();
}

void Console::printMarked(std::string_view text) {
  for (;;) {
    std::size_t open = text.find('{');
    screen_.print(text.substr(0, open));
    if (open == std::string_view::npos) break;
    std::size_t close = text.find('}', open);
    screen_.setColour(Colour::Bright);
    screen_.print(text.substr(open + 1, close - open - 1));
    screen_.setColour(Colour::Normal);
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
    if (key.code < 128 && choices.find(upper) != std::string_view::npos) return upper;
  }
}

void Console::waitAnyKey() { backend_.waitKey(screen_); }

std::string Console::readLine() {
  std::string line;
  for (;;) {
    Key key = backend_.waitKey(screen_);
    if (!key.isCharacter()) continue;
    if (key.code == kEnterKey) break;
    if (key.code == kBackspaceKey || key.code == kDeleteCharKey) {
      if (!line.empty()) {
        line.pop_back();
        eraseLastTyped();
      }
      continue;
    }
    if (key.code < 32 || line.size() >= kMaxInputLine) continue;
    line += static_cast<char>(key.code);
    screen_.print(std::string_view(&line.back(), 1));
    changed();
  }
  screen_.endLine();
  changed();
  return line;
}

// Steps the cursor back over the last echoed character (to the end of the
// row above when the echo had wrapped) and blanks it.
void Console::eraseLastTyped() {
  int row = screen_.row();
  int column = screen_.column() - 1;
  if (column < 1) {
    if (row == 1) return;
    --row;
    column = kScreenColumns;
  }
  screen_.moveTo(row, column);
  screen_.print(" ");
  screen_.moveTo(row, column);
  changed();
}

}  // namespace trevol
