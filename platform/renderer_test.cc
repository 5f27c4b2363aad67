/*
 * Pins down the exact bytes the renderer sends. Most cases draw a model once to get a frame,
 * change the same model, and compare the bytes of the second rendering with a string built by
 * hand. The expected sequences are spelled out here instead of taken from the renderer, so a
 * change to one of its sequences fails these tests.
 */
#include "platform/renderer.h"

#include <gtest/gtest.h>

#include <string>

namespace trevol {
namespace {

const std::string kHide = "\x1b[?25l";
const std::string kShow = "\x1b[?25h";
const std::string kNormal = "\x1b[0;37;40m";
const std::string kBright = "\x1b[0;97;40m";

std::string at(int row, int column) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// Shows escape bytes readably in failure messages.
std::string visible(const std::string& bytes) {
  std::string out;
  for (char ch : bytes) out += ch == '\x1b' ? std::string("\\e") : std::string(1, ch);
  return out;
}

#define EXPECT_BYTES(expected, actual) EXPECT_EQ(visible(expected), visible(actual))

// Keeps only the frame of a full draw, as if its bytes had reached the terminal; later renderings
// are compared against it.
DrawnFrame drawn(const ScreenModel& model) { return renderScreen(std::nullopt, model).frame; }

TEST(RendererTest, FullRedrawClearsAndDrawsEveryCell) {
  ScreenModel model;
  model.setColour(Colour::Bright);
  model.print("AB");
  model.setColour(Colour::Normal);
  model.moveTo(25, 80);
  model.print("Z");  // the last cell; the screen scrolls up one row
  model.moveTo(3, 7);

  // The scroll pushed "AB" off the top and Z up to row 24, so no bright sequence is expected. Row
  // 1 begins where the clear leaves the cursor; each later row follows a cell in column 80 and so
  // starts with a move.
  std::string expected = kHide + kNormal + "\x1b[H\x1b[2J";
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row > 1) expected += at(row, 1);
    std::string text(kScreenColumns, ' ');
    if (row == 24) text.back() = 'Z';
    expected += text;
  }
  expected += at(3, 7) + kShow;
  EXPECT_BYTES(expected, renderScreen(std::nullopt, model).bytes);
}

TEST(RendererTest, FullRedrawSwitchesColourOnlyWhereItChanges) {
  ScreenModel model;
  model.setColour(Colour::Bright);
  model.print("AB");
  model.setColour(Colour::Normal);
  model.print("c");
  std::string expected =
      kHide + kNormal + "\x1b[H\x1b[2J" + kBright + "AB" + kNormal + "c" + std::string(kScreenColumns - 3, ' ');
  // Only the start is compared: "ABc" and 77 blanks make up row 1, and the rows after it are left
  // out.
  EXPECT_BYTES(expected, renderScreen(std::nullopt, model).bytes.substr(0, expected.size()));
}

TEST(RendererTest, UnchangedScreenSendsNothing) {
  ScreenModel model;
  model.print("Hello");
  DrawnFrame frame = drawn(model);
  // Not even the hide and show sequences are sent, since no cell changed and the cursor is where
  // it was.
  EXPECT_EQ("", renderScreen(frame, model).bytes);
}

TEST(RendererTest, CursorMoveAloneSendsOnlyTheMove) {
  ScreenModel model;
  DrawnFrame frame = drawn(model);
  model.moveTo(12, 40);
  EXPECT_BYTES(at(12, 40), renderScreen(frame, model).bytes);
}

TEST(RendererTest, ChangedCellsOnlyWithOneMovePerRun) {
  ScreenModel model;
  model.print("Path C:\\PAF\\ not found");
  DrawnFrame frame = drawn(model);

  model.moveTo(3, 1);
  model.print("AB");
  model.moveTo(3, 5);
  model.print("C");
  model.moveTo(1, 6);
  model.print("D:");  // 'D' replaces 'C'; ':' is unchanged
  model.moveTo(10, 1);
  // Runs come out in screen order, not in the order printed, so row 1 leads. Columns 3 and 4 of
  // row 3 are unchanged, so "C" in column 5 needs a move of its own, while "B" follows "A" without
  // one.
  std::string expected = kHide + at(1, 6) + "D" + at(3, 1) + "AB" + at(3, 5) + "C" + at(10, 1) + kShow;
  EXPECT_BYTES(expected, renderScreen(frame, model).bytes);
}

TEST(RendererTest, NoMoveWhenTheChangeIsAtTheCursor) {
  // Typing echoes one character at the cursor: nothing but the character.
  ScreenModel model;
  model.print("Name: ");
  DrawnFrame frame = drawn(model);
  model.print("x");
  // "Name: " leaves the cursor at column 7, where the x goes; after it both cursors stand at
  // column 8, so no closing move is due either.
  EXPECT_BYTES(kHide + "x" + kShow, renderScreen(frame, model).bytes);
}

TEST(RendererTest, CellAfterTheLastColumnGetsAMove) {
  ScreenModel model;
  DrawnFrame frame = drawn(model);
  model.moveTo(1, 80);
  model.print("ab");  // wraps to row 2
  // The move to row 2 is sent although the model wrapped there by itself. After "b" the cursor is
  // already at (2, 2), where the model has it.
  std::string expected = kHide + at(1, 80) + "a" + at(2, 1) + "b" + kShow;
  EXPECT_BYTES(expected, renderScreen(frame, model).bytes);
}

TEST(RendererTest, ColourInForceIsCarriedFromFrameToFrame) {
  ScreenModel model;
  DrawnFrame frame = drawn(model);

  model.setColour(Colour::Bright);
  model.print("AB");
  Rendering first = renderScreen(frame, model);
  EXPECT_BYTES(kHide + kBright + "AB" + kShow, first.bytes);  // the cursor was there
  EXPECT_EQ(Colour::Bright, first.frame.colour);

  model.print("C");  // still bright: no colour sequence
  // Has to start from first.frame, which records bright as the colour in force; starting from
  // `frame` would send the colour again and redraw "AB".
  Rendering second = renderScreen(first.frame, model);
  EXPECT_BYTES(kHide + "C" + kShow, second.bytes);

  model.setColour(Colour::Normal);
  model.print("d");
  Rendering third = renderScreen(second.frame, model);
  EXPECT_BYTES(kHide + kNormal + "d" + kShow, third.bytes);
  EXPECT_EQ(Colour::Normal, third.frame.colour);
}

TEST(RendererTest, ColourChangeAloneRedrawsTheCell) {
  ScreenModel model;
  model.print("Y");
  DrawnFrame frame = drawn(model);
  model.moveTo(1, 1);
  model.setColour(Colour::Bright);
  model.print("Y");
  // The character is the same, but cells compare by character and colour together, so the cell
  // counts as changed.
  EXPECT_BYTES(kHide + at(1, 1) + kBright + "Y" + kShow, renderScreen(frame, model).bytes);
}

TEST(RendererTest, BytesShowAsCodePage437InUtf8) {
  struct Case {
    unsigned char byte;
    std::string shown;
  };
  const Case cases[] = {
      {0x82, "\xC3\xA9"},      // é
      {0x9A, "\xC3\x9C"},      // Ü
      {0xC9, "\xE2\x95\x94"},  // ╔
      {0xE1, "\xC3\x9F"},      // ß
      {0xFF, "\xC2\xA0"},      // no-break space
      {0x01, "\xE2\x98\xBA"},  // ☺
      {0x1B, "\xE2\x86\x90"},  // ←, never an escape
      {0x7F, "\xE2\x8C\x82"},  // ⌂
      {0x00, " "},
      {'a', "a"},
  };
  // Each byte starts from a blank screen. Byte 0x00 looks like a blank but differs from the stored
  // space, so it is still sent.
  for (const Case& c : cases) {
    ScreenModel model;
    DrawnFrame frame = drawn(model);
    model.moveTo(2, 2);
    model.print(std::string(1, static_cast<char>(c.byte)));
    EXPECT_BYTES(kHide + at(2, 2) + c.shown + kShow, renderScreen(frame, model).bytes) << "byte " << int(c.byte);
  }
}

}  // namespace
}  // namespace trevol
