#pragma once
// Drawing the screen model on a VT/ANSI terminal, as a pure function from
// what the terminal shows now to the bytes that make it show the model.

#include <optional>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace trevol {

// What the terminal shows after a rendering: the cells and cursor of the
// model drawn, and the colour then in force.
struct DrawnFrame {
  ScreenModel screen;
  Colour colour = Colour::Normal;
};

struct Rendering {
  std::string bytes;
  DrawnFrame frame;
};

// The bytes that turn the terminal from `last` into `next`: only the cells
// that changed, one cursor move for each run of adjacent changed cells, a
// colour change only where the colour differs from the one in force, and
// the cursor left where the model has it. Without a last frame (first
// draw, resize, continue after suspend) the terminal is cleared and every
// cell is drawn. Bytes above 127 and control bytes show as their code page
// 437 characters in UTF-8.
Rendering renderScreen(const std::optional<DrawnFrame>& last, const ScreenModel& next);

// The escape sequence that selects the colour (always on black).
std::string_view colourSequence(Colour colour);

// Sequences the terminal backend uses around the drawn screen.
namespace vt {
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
std::string cursorTo(int row, int column);
}  // namespace vt

}  // namespace trevol
