#include "platform/screen.h"

#include <algorithm>
#include <cassert>

namespace trevol {

ScreenModel::ScreenModel() { clear(); }

void ScreenModel::clear() {
  cells_.fill(Cell{});
  row_ = 1;
  column_ = 1;
  ++version_;
}

void ScreenModel::moveTo(int row, int column) {
  row_ = std::clamp(row, 1, kScreenRows);
  column_ = std::clamp(column, 1, kScreenColumns);
  ++version_;
}

void ScreenModel::moveToColumn(int column) {
  column = std::clamp(column, 1, kScreenColumns);
  if (column_ > column) endLine();
  while (column_ < column) putChar(' ');
  ++version_;
}

void ScreenModel::print(std::string_view text) {
  for (char ch : text) putChar(static_cast<unsigned char>(ch));
  ++version_;
}

void ScreenModel::endLine() {
  newLine();
  ++version_;
}

const Cell& ScreenModel::cell(int row, int column) const {
  assert(row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns &&
         "screen cell out of range");
  return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
}

std::string ScreenModel::rowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(cell(row, column).ch);
  return text;
}

std::string ScreenModel::text() const {
  std::string all;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line = rowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    all += line;
    if (row < kScreenRows) all += '\n';
  }
  return all;
}

void ScreenModel::putChar(unsigned char ch) {
  cells_[static_cast<std::size_t>((row_ - 1) * kScreenColumns + (column_ - 1))] = Cell{ch, colour_};
  if (++column_ > kScreenColumns) newLine();
}

void ScreenModel::newLine() {
  column_ = 1;
  if (row_ < kScreenRows) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + kScreenColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kScreenColumns, cells_.end(), Cell{});
}

}  // namespace trevol
