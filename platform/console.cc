#include "platform/console.h"

#include <cctype>

namespace trevol {

void Console::clear() {
  model().clear();
  changed();
}

void Console::moveTo(int row, int column) {
  model().moveTo(row, column);
  changed();
}

void Console::moveToColumn(int column) {
  model().moveToColumn(column);
  changed();
}

void Console::print(std::string_view text) {
  model().print(text);
  changed();
}

void Console::printBright(std::string_view text) {
  layHeldLines();
  screen_.setColour(Colour::Bright);
  screen_.print(text);
  screen_.setColour(Colour::Normal);
  changed();
}

void Console::printMarked(std::string_view text) {
  layHeldLines();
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
  model().moveToColumn(column);
  printMarked(text);
}

void Console::endLine() {
  model().endLine();
  changed();
}

void Console::printLine(std::string_view text) {
  held_[heldCount_ % kHeldLines].assign(text);
  ++heldCount_;
  backend_.linePrinted(*this);
}

void Console::printAt(int column, std::string_view text) {
  model().moveToColumn(column);
  screen_.print(text);
  changed();
}

char Console::waitForChoice(std::string_view choices) {
  for (;;) {
    Key key = backend_.waitKey(model());
    if (!key.isCharacter()) continue;
    char upper = static_cast<char>(std::toupper(key.code));
    if (key.code < 128 && choices.find(upper) != std::string_view::npos) return upper;
  }
}

void Console::waitAnyKey() { backend_.waitKey(model()); }

std::string Console::readLine() {
  std::string line;
  for (;;) {
    Key key = backend_.waitKey(model());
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
  layHeldLines();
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

ScreenModel& Console::model() const {
  layHeldLines();
  return screen_;
}

void Console::layHeldLines() const {
  if (heldCount_ == 0) return;
  std::size_t first = 0;
  if (heldCount_ > kHeldLines) {
    // Every line ends with at least one new row, so the lines before the
    // last screenful moved the cursor to the start of the bottom row, and
    // the last screenful scrolls away every row that stood before it: the
    // screen is then what those lines print from the bottom row of a blank
    // screen.
    screen_.clear();
    screen_.moveTo(kScreenRows, 1);
    first = heldCount_ - static_cast<std::size_t>(kScreenRows);
  }
  for (std::size_t i = first; i < heldCount_; ++i) {
    screen_.print(held_[i % kHeldLines]);
    screen_.endLine();
  }
  heldCount_ = 0;
}

}  // namespace trevol
