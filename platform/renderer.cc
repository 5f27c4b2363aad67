/*
 * Turns the step from one screen to the next into a single string of terminal bytes. Both the full
 * and the incremental path send cells in row order through a FrameWriter, which tracks the
 * terminal's cursor and colour and so leaves out moves and colour sequences already in effect. The
 * frame returned with the bytes has to be `last` in the next call, or those omissions rest on a
 * state the terminal is not in.
 */
#include "platform/renderer.h"

#include "platform/cp437.h"

namespace trevol {

std::string_view colourSequence(Colour colour) {
  switch (colour) {
    case Colour::Normal: return "\x1b[0;37;40m";
    case Colour::Bright: return "\x1b[0;97;40m";
  }
  return "\x1b[0;37;40m";
}

std::string vt::cursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

namespace {

// The terminal's cursor while a rendering is written. After a character in
// the last column the terminal's cursor is at an edge whose handling
// differs between terminals, so the next cell always gets a move.
struct TerminalCursor {
  int row = 0;  // 0: not known
  int column = 0;
  bool isAt(int r, int c) const { return row == r && column == c; }
};

class FrameWriter {
 public:
  FrameWriter(Colour colour, TerminalCursor cursor) : colour_(colour), cursor_(cursor) {}

  void put(int row, int column, const Cell& cell) {
    if (!cursor_.isAt(row, column)) bytes_ += vt::cursorTo(row, column);
    if (cell.colour != colour_) {
      bytes_ += colourSequence(cell.colour);
      colour_ = cell.colour;
    }
    appendCp437AsUtf8(bytes_, cell.ch);
    // After column 79 the cursor is expected at column 80; after column 80 it becomes {0, 0},
    // which matches no cell, so the next put or placeCursor writes a move.
    cursor_ = column < kScreenColumns ? TerminalCursor{row, column + 1} : TerminalCursor{};
  }
  void placeCursor(int row, int column) {
    if (!cursor_.isAt(row, column)) bytes_ += vt::cursorTo(row, column);
    cursor_ = TerminalCursor{row, column};
  }
  void append(std::string_view bytes) { bytes_ += bytes; }
  bool empty() const { return bytes_.empty(); }
  Colour colour() const { return colour_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
  Colour colour_;
  TerminalCursor cursor_;
};

void writeChangedCells(const ScreenModel* last, const ScreenModel& next, FrameWriter& writer) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      Cell cell = next.cell(row, column);
      if (last == nullptr || last->cell(row, column) != cell) writer.put(row, column, cell);
    }
  }
}

Rendering renderFull(const ScreenModel& next) {
  // This start state holds only because of the sequences appended below: the clear also homes the
  // cursor, so cell (1, 1) needs no move.
  FrameWriter writer(Colour::Normal, TerminalCursor{1, 1});
  writer.append(vt::kHideCursor);
  writer.append(colourSequence(Colour::Normal));
  writer.append(vt::kClearScreen);
  writeChangedCells(nullptr, next, writer);
  writer.placeCursor(next.row(), next.column());
  writer.append(vt::kShowCursor);
  Colour colour = writer.colour();
  return Rendering{writer.take(), DrawnFrame{next, colour}};
}

Rendering renderChanges(const DrawnFrame& last, const ScreenModel& next) {
  const ScreenModel& shown = last.screen;
  FrameWriter writer(last.colour, TerminalCursor{shown.row(), shown.column()});
  writeChangedCells(&shown, next, writer);
  // Taken before placeCursor, which may add bytes of its own: a bare cursor move goes out without
  // hide and show.
  bool cellsChanged = !writer.empty();
  writer.placeCursor(next.row(), next.column());
  std::string bytes = writer.take();
  // The cursor is hidden while cells are drawn, so that it is not seen
  // jumping over the screen.
  if (cellsChanged) bytes = std::string(vt::kHideCursor) + bytes + std::string(vt::kShowCursor);
  // take() moves out only the bytes, so the colour can still be read: that of the last cell
  // written, or last.colour if none was.
  return Rendering{std::move(bytes), DrawnFrame{next, writer.colour()}};
}

}  // namespace

Rendering renderScreen(const std::optional<DrawnFrame>& last, const ScreenModel& next) {
  if (!last) return renderFull(next);
  return renderChanges(*last, next);
}

}  // namespace trevol
