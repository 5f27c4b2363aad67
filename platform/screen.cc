/*
 * Holds a grid of characters and colours that text is printed into at a cursor, and gives it back
 * as cells or strings. Printing copies up to a row at a time through putAtCursor, and newLine then
 * steps down or turns the ring of rows. What a stored cell shows depends on its row's written
 * count and colour flag, so reads consult those before the planes.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace trevol {
namespace {

constexpr Cell kBlankCell{};

// A run of cells in one colour, filled as bytes: std::fill_n fills an enum
// one element at a time.
void fillColour(Colour* cells, std::size_t count, Colour colour) {
  std::memset(cells, static_cast<unsigned char>(colour), count * sizeof(Colour));
}

}  // namespace

std::string rowWithPath(std::string_view head, std::string_view path, std::string_view tail, std::size_t width) {
  constexpr std::string_view kCutMark = "...";
  std::string row(head);
  if (head.size() + path.size() + tail.size() <= width) {
    row += path;
  } else {
    std::size_t fixed = head.size() + tail.size() + kCutMark.size();
    // Compared before subtracting, as the sizes are unsigned. A head of 18, a tail of 4 and the
    // mark make 25, so a width of 30 leaves room for the last 5 characters of the path.
    std::size_t room = std::min(width > fixed ? width - fixed : 0, path.size());
    row += kCutMark;
    row += path.substr(path.size() - room);
  }
  row += tail;
  return row.substr(0, width);
}

ScreenModel::ScreenModel() { clear(); }

void ScreenModel::clear() {
  written_.fill(0);
  coloured_.fill(false);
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

void ScreenModel::colourCells(std::size_t row, std::size_t at, std::size_t count) {
  // The plane may hold colours from before the row was blanked, so the whole row is made normal
  // before its flag makes them count.
  if (!coloured_[row]) {
    fillColour(&colours_[row * kScreenColumns], kScreenColumns, Colour::Normal);
    coloured_[row] = true;
  }
  fillColour(&colours_[at], count, colour_);
}

void ScreenModel::blankStaleCells(std::size_t at, std::size_t count) {
  std::fill_n(&chars_[at], count, kBlankCell.ch);
  fillColour(&colours_[at], count, kBlankCell.colour);
}

void ScreenModel::print(std::string_view text) {
  // Copied a row at a time: the charts print long lines in their loops.
  while (!text.empty()) {
    std::size_t room = static_cast<std::size_t>(kScreenColumns - column_ + 1);
    std::size_t count = std::min(room, text.size());
    putAtCursor(reinterpret_cast<const unsigned char*>(text.data()), count);
    text.remove_prefix(count);
    column_ += static_cast<int>(count);
    // A row filled exactly wraps at once, so the column stays within 1 to 80 and the room above is
    // at least 1.
    if (column_ > kScreenColumns) newLine();
  }
  ++version_;
}

void ScreenModel::endLine() {
  newLine();
  ++version_;
}

Cell ScreenModel::cell(int row, int column) const {
  assert(row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns && "screen cell out of range");
  if (column > written_[storedRow(row)]) return kBlankCell;
  std::size_t at = rowStart(row) + static_cast<std::size_t>(column - 1);
  return Cell{chars_[at], coloured_[storedRow(row)] ? colours_[at] : Colour::Normal};
}

// Compares what is shown; cursor, ring position and version may differ.
bool ScreenModel::operator==(const ScreenModel& other) const {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (cell(row, column) != other.cell(row, column)) return false;
    }
  }
  return true;
}

std::string ScreenModel::rowText(int row) const {
  std::string text(kScreenColumns, static_cast<char>(kBlankCell.ch));
  std::copy_n(&chars_[rowStart(row)], written_[storedRow(row)], text.begin());
  return text;
}

std::string ScreenModel::text() const {
  std::string all;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line = rowText(row);
    // On a blank row the search gives npos, and adding 1 wraps to 0, which erases the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    all += line;
    if (row < kScreenRows) all += '\n';
  }
  return all;
}

void ScreenModel::putChar(unsigned char ch) {
  putAtCursor(&ch, 1);
  if (++column_ > kScreenColumns) newLine();
}

void ScreenModel::newLine() {
  column_ = 1;
  if (row_ < kScreenRows) {
    ++row_;
    return;
  }
  // The old top row becomes the new, empty bottom row.
  written_[static_cast<std::size_t>(topRow_)] = 0;
  coloured_[static_cast<std::size_t>(topRow_)] = false;
  // The cursor stays on row 25, now the row just blanked: when topRow_ goes from 3 to 4,
  // storedRow(25) is 4 + 24 - 25 = 3.
  topRow_ = topRow_ + 1 < kScreenRows ? topRow_ + 1 : 0;
}

}  // namespace trevol
