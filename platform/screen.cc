#include "platform/screen.h"

#include <algorithm>
#include <cassert>

namespace trevol {

ScreenModel::ScreenModel() { clear(); }

void ScreenModel::clear() {
  cells_.fill(Cell{});
  topRow_ = 0;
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
  // Copied a row at a time: the charts print long lines in their loops.
  while (!text.empty()) {
    std::size_t room = static_cast<std::size_t>(kScreenColumns - column_ + 1);
    std::size_t count = std::min(room, text.size());
    Cell* at = rowCells(row_) + (column_ - 1);
    for (std::size_t i = 0; i < count; ++i) at[i] = Cell{static_cast<unsigned char>(text[i]), colour_};
    text.remove_prefix(count);
    column_ += static_cast<int>(count);
    if (column_ > kScreenColumns) newLine();
  }
  ++version_;
}

void ScreenModel::endLine() {
  newLine();
  ++version_;
}

const Cell& ScreenModel::cell(int row, int column) const {
  assert(row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns &&
         "screen cell out of range");
  return rowCells(row)[column - 1];
}

bool ScreenModel::operator==(const ScreenModel& other) const {
  for (int row = 1; row <= kScreenRows; ++row) {
    if (!std::equal(rowCells(row), rowCells(row) + kScreenColumns, other.rowCells(row))) return false;
  }
  return true;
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
  rowCells(row_)[column_ - 1] = Cell{ch, colour_};
  if (++column_ > kScreenColumns) newLine();
}

void ScreenModel::newLine() {
  column_ = 1;
  if (row_ < kScreenRows) {
    ++row_;
    return;
  }
  // The old top row becomes the new, empty bottom row.
  topRow_ = (topRow_ + 1) % kScreenRows;
  std::fill_n(rowCells(kScreenRows), kScreenColumns, Cell{});
}

Cell* ScreenModel::rowCells(int row) {
  return &cells_[static_cast<std::size_t>((topRow_ + row - 1) % kScreenRows * kScreenColumns)];
}

const Cell* ScreenModel::rowCells(int row) const {
  return &cells_[static_cast<std::size_t>((topRow_ + row - 1) % kScreenRows * kScreenColumns)];
}

}  // namespace trevol
