#pragma once
// The 80 x 25 text screen as an in-memory cell model: the single truth of
// what is shown. Backends draw it; tests read it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trevol {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// A row of `head`, a path and `tail`, at most `width` characters: a path
// too long loses its start to "...", so that the file's name and the tail
// stay whole.
std::string rowWithPath(std::string_view head, std::string_view path, std::string_view tail, std::size_t width);

// The two foreground colours of the program, always on black.
enum class Colour : std::uint8_t { Normal = 7, Bright = 15 };

struct Cell {
  unsigned char ch = ' ';
  Colour colour = Colour::Normal;
  bool operator==(const Cell&) const = default;
};

class ScreenModel {
 public:
  ScreenModel();

  // Blanks every cell and puts the cursor at row 1, column 1.
  void clear();
  void setColour(Colour colour) { colour_ = colour; }
  Colour colour() const { return colour_; }

  // Rows and columns count from 1.
  void moveTo(int row, int column);
  // Pads with spaces to the column; ends the line first when the cursor is
  // already beyond it.
  void moveToColumn(int column);
  // Prints bytes at the cursor in the current colour. Past column 80 the
  // output wraps to the next row; past row 25 the screen scrolls up.
  void print(std::string_view text);
  void endLine();

  int row() const { return row_; }
  int column() const { return column_; }
  Cell cell(int row, int column) const;
  // The 80 characters of a row, trailing blanks included.
  std::string rowText(int row) const;
  // All 25 rows, each with trailing blanks removed, joined by '\n'.
  std::string text() const;
  // Changes with every mutation; lets a backend skip a redraw of an
  // unchanged screen.
  std::uint64_t version() const { return version_; }

  bool operator==(const ScreenModel& other) const;

 private:
  static constexpr std::size_t kCells = kScreenRows * kScreenColumns;

  void putChar(unsigned char ch);
  void newLine();
  // Prints the `count` characters at the cursor, which stay within its
  // row, in the current colour. Inline, as rowStart.
  void putAtCursor(const unsigned char* text, std::size_t count) {
    std::size_t row = storedRow(row_);
    std::size_t at = claimCells(row, count);
    std::copy_n(text, count, &chars_[at]);
    if (colour_ != Colour::Normal || coloured_[row]) colourCells(row, at, count);
  }
  // Where the `count` cells from the cursor on are stored, in stored row
  // `row`, counted as written; the stale cells of the row before the cursor
  // are blanked first, so that the written cells of a row stay one run.
  std::size_t claimCells(std::size_t row, std::size_t count) {
    auto column = static_cast<std::size_t>(column_ - 1);
    std::uint8_t& written = written_[row];
    if (written < column) blankStaleCells(row * kScreenColumns + written, column - written);
    written = static_cast<std::uint8_t>(std::max(static_cast<std::size_t>(written), column + count));
    return row * kScreenColumns + column;
  }
  // The stale cells from `at` on made blank; seldom needed, as lines start
  // where the written cells of their row end.
  void blankStaleCells(std::size_t at, std::size_t count);
  // Gives the cells the current colour, keeping the colours of stored row
  // `row` in the colour plane from now on.
  void colourCells(std::size_t row, std::size_t at, std::size_t count);
  // Where the cells of screen row `row` (1-based) start in the planes.
  // Inline: every character printed finds its row here.
  std::size_t rowStart(int row) const { return storedRow(row) * kScreenColumns; }
  // Without a division: topRow_ + row - 1 is below twice the rows.
  std::size_t storedRow(int row) const {
    int stored = topRow_ + row - 1;
    return static_cast<std::size_t>(stored < kScreenRows ? stored : stored - kScreenRows);
  }

  // The characters and the colours of the cells are kept in two planes, so
  // that printing into a row is one copy, and one fill where a colour is
  // kept: the charts print long lines in their loops. The rows are kept as a ring, so that
  // scrolling moves no cells: screen row 1 is stored row topRow_
  // (0-based), the next rows follow it.
  std::array<unsigned char, kCells> chars_{};
  std::array<Colour, kCells> colours_{};
  // The leading cells of each stored row that have been written since it
  // was blanked; the planes' cells after them are stale and show blank. A
  // row is blanked by its count alone: a chart scrolls a row in for every
  // line it shows.
  std::array<std::uint8_t, kScreenRows> written_{};
  // Whether the colour plane holds the colours of each stored row; a row
  // not yet printed in another colour than the normal one is all normal
  // whatever the plane holds, so that the chart's lines fill no colours.
  std::array<bool, kScreenRows> coloured_{};
  int topRow_ = 0;
  int row_ = 1;
  int column_ = 1;
  Colour colour_ = Colour::Normal;
  std::uint64_t version_ = 0;
};

}  // namespace trevol
