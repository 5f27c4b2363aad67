#pragma once
// The console operations every screen of the program uses, written once on
// the screen model above a backend that shows the model and delivers keys.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace trevol {

// One key from the keyboard: a character (a code page 437 byte), or the
// two-part code of a function or cursor key, which never answers a
// key-choice prompt.
struct Key {
  enum class Kind { Character, Extended };
  Kind kind = Kind::Character;
  unsigned char code = 0;

  static Key character(unsigned char ch) { return Key{Kind::Character, ch}; }
  static Key extended(unsigned char code) { return Key{Kind::Extended, code}; }
  bool isCharacter() const { return kind == Kind::Character; }
  bool operator==(const Key&) const = default;
};

// Second parts of the two-part codes, as the PC keyboard BIOS numbers them.
namespace extended_key {
inline constexpr unsigned char kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64,
                               kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr unsigned char kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77,
                               kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82, kDelete = 83;
}  // namespace extended_key

inline constexpr unsigned char kEnterKey = 13;
inline constexpr unsigned char kBackspaceKey = 8;
inline constexpr unsigned char kDeleteCharKey = 127;
inline constexpr unsigned char kEscapeKey = 27;

// The screen as it stands, for a backend told of a printed line: the console
// lays the lines it has held back into the model before handing it out.
class HeldScreen {
 public:
  virtual const ScreenModel& current() = 0;

 protected:
  ~HeldScreen() = default;
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows the model as it is now, then blocks until a key is there. Keys
  // typed ahead are delivered in the order they were typed.
  virtual Key waitKey(const ScreenModel& screen) = 0;
  // Told after every change of the model; may show it (throttled).
  virtual void screenChanged(const ScreenModel& screen) = 0;
  // Told after each line printLine prints, in place of screenChanged. A
  // backend that leaves `screen` unread spares the console laying the line
  // into the model: the charts print lines by the million, of which a
  // screen shows the last few, and the console then lays only those in when
  // the screen is next read.
  virtual void linePrinted(HeldScreen& screen) { screenChanged(screen.current()); }
  // Shows the model now: called before long work that changes nothing on
  // the screen, so that what it says ("STANDBY") is seen meanwhile.
  virtual void present(const ScreenModel&) {}
};

class Console final : private HeldScreen {
 public:
  explicit Console(ConsoleBackend& backend) : backend_(backend) {}

  ScreenModel& screen() { return model(); }
  const ScreenModel& screen() const { return model(); }
  int row() const { return model().row(); }
  int column() const { return model().column(); }

  void clear();
  void setColour(Colour colour) { model().setColour(colour); }
  void moveTo(int row, int column);
  void moveToColumn(int column);
  void print(std::string_view text);
  // Prints the text in bright white, then sets normal white again.
  void printBright(std::string_view text);
  // Prints a screen text whose marked parts stand out: every part in braces
  // is printed as printBright prints it, the rest as print does, the braces
  // not at all: "<{D}>escendant chart or <Q>uit" shows the D bright. Every
  // prompt is written whole this way, so that it can be found as one text.
  void printMarked(std::string_view text);
  void printMarkedAt(int column, std::string_view text);
  void endLine();
  // Prints the text and ends the line as one change of the screen: the
  // charts show line after line, and every change is told to the backend.
  void printLine(std::string_view text);
  // Moves to the column, then prints (text printed "from column n").
  void printAt(int column, std::string_view text);
  // Shows the screen at once, whatever the throttle of the backend; for a
  // notice that stands during long work without output.
  void showNow() { backend_.present(model()); }

  // Key-choice wait: returns the upper-case form of the first character
  // key whose upper-case form is one of `choices` (given in upper case).
  // Every other key is discarded without a sign.
  char waitForChoice(std::string_view choices);
  // Any key, function and cursor keys included.
  void waitAnyKey();
  // Line input with echo in the current colour and backspace editing;
  // Enter ends it and moves to column 1 of the next row.
  std::string readLine();

 private:
  // The ring of held lines: more than a screenful, so that the lines
  // before the last screenful are known to have scrolled off.
  static constexpr std::size_t kHeldLines = 64;

  void changed() { backend_.screenChanged(screen_); }
  void eraseLastTyped();
  const ScreenModel& current() override { return model(); }
  // The model with every held line laid in: every read and every change of
  // the screen goes through it.
  ScreenModel& model() const;
  void layHeldLines() const;

  ConsoleBackend& backend_;
  // Held lines are part of the screen as the program has printed it; laying
  // them in changes no screen a reader can see, so a const read may do it.
  mutable ScreenModel screen_;
  mutable std::array<std::string, kHeldLines> held_;
  mutable std::size_t heldCount_ = 0;
};

// The longest line that line input takes, as the console's own editor did.
inline constexpr std::size_t kMaxInputLine = 255;

}  // namespace trevol
