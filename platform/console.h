#pragma once
// The console operations every screen of the program uses, written once on
// the screen model above a backend that shows the model and delivers keys.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace trevol {

// One key from the keyboard: a character (a code page 437 byte), or the
// two-part code of a function or cursor key, which never answers a
// key-choice prompt, or a character the code page has no byte for (the
// euro sign, a byte that is no UTF-8), which only a typed path takes.
//
// A character remembers the bytes the terminal sent for it: a path is used
// as typed, in the terminal's encoding, while names and titles take the
// code-page byte that the data files and the printer hold.
struct Key {
  enum class Kind { Character, Extended, Uncoded };
  static constexpr std::size_t kMostTypedBytes = 4;

  Kind kind = Kind::Character;
  unsigned char code = 0;
  std::array<char, kMostTypedBytes> typed{};
  std::uint8_t typedLength = 0;

  // The character of the code-page byte, typed as its UTF-8 form.
  static Key character(unsigned char ch);
  static Key extended(unsigned char code) { return Key{Kind::Extended, code, {}, 0}; }
  // Bytes typed that stand for no code-page character (at most four).
  static Key uncoded(std::string_view bytes);
  bool isCharacter() const { return kind == Kind::Character; }
  // What a typed path takes of the key: its bytes as the terminal sent them;
  // nothing for a function or cursor key.
  std::string_view typedBytes() const { return {typed.data(), typedLength}; }
  bool operator==(const Key&) const = default;
};

// Second parts of the two-part codes, as the PC keyboard BIOS numbers them.
namespace extended_key {
inline constexpr unsigned char kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67,
                               kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr unsigned char kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                               kPageDown = 81, kInsert = 82, kDelete = 83;
}  // namespace extended_key

inline constexpr unsigned char kEnterKey = 13;
inline constexpr unsigned char kBackspaceKey = 8;
inline constexpr unsigned char kDeleteCharKey = 127;
inline constexpr unsigned char kEscapeKey = 27;

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows the model as it is now, then blocks until a key is there. Keys
  // typed ahead are delivered in the order they were typed.
  virtual Key waitKey(const ScreenModel& screen) = 0;
  // Told after every change of the model; may show it (throttled).
  virtual void screenChanged(const ScreenModel& screen) = 0;
  // Shows the model now: called before long work that changes nothing on
  // the screen, so that what it says ("STANDBY") is seen meanwhile.
  virtual void present(const ScreenModel&) {}
};

// What the screen shows for a typed character that the code page lacks.
inline constexpr char kUnshownCharacter = '?';

// What the answer of a line input is used as.
enum class LineForm {
  // A name, title or number: code-page bytes, as the data files, the chart
  // files and the printer hold them; a character without one is not taken.
  CodePage,
  // A path: the bytes as the terminal sent them (UTF-8), every character.
  AsTyped,
};

// A line input's field: the form of its answer and the most bytes it takes
// (in the code page one byte is one character).
struct LineField {
  LineForm form;
  std::size_t mostBytes;
};

// The longest answer of a name, title or number, as the console's own
// editor took.
inline constexpr std::size_t kMaxInputLine = 255;
// The longest path the system takes, without its closing zero byte.
#ifdef PATH_MAX
inline constexpr std::size_t kMaxPathBytes = PATH_MAX - 1;
#else
inline constexpr std::size_t kMaxPathBytes = 4095;
#endif

// The longest PAF directory whose files can still be named: room is left
// for the separator appended to it and the longest name of its files
// ("indiv2.dat", "trevol.idx").
inline constexpr std::size_t kMaxPafDirectoryBytes = kMaxPathBytes - 1 - 10;

inline constexpr LineField kAnswerField{LineForm::CodePage, kMaxInputLine};
inline constexpr LineField kPathField{LineForm::AsTyped, kMaxPafDirectoryBytes};
// A line read for its Enter alone ("Press any key to continue ..."): what is
// typed is not used, so none of it is refused.
inline constexpr LineField kUnusedAnswer{LineForm::CodePage, SIZE_MAX};

class Console final {
 public:
  explicit Console(ConsoleBackend& backend) : backend_(backend) {}

  ScreenModel& screen() { return screen_; }
  const ScreenModel& screen() const { return screen_; }
  int row() const { return screen_.row(); }
  int column() const { return screen_.column(); }

  void clear();
  void setColour(Colour colour) { screen_.setColour(colour); }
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
  void showNow() { backend_.present(screen_); }

  // Key-choice wait: returns the upper-case form of the first character
  // key whose upper-case form is one of `choices` (given in upper case).
  // Every other key is discarded without a sign.
  char waitForChoice(std::string_view choices);
  // Any key, function and cursor keys included.
  void waitAnyKey();
  // Line input with echo in the current colour and backspace editing;
  // Enter ends it and moves to column 1 of the next row. The answer takes
  // the field's form. Once the field is full a key is not taken (nor
  // shown), and an answer that had keys not taken is refused at Enter: a
  // line says how much the field takes, the question (the row before the
  // answer, from its first character) stands again below it, and the
  // answer is read anew. An answer is never cut and used: once a key is
  // taken back with Backspace, the answer is what the field shows, and is
  // taken.
  std::string readLine(const LineField& field = kAnswerField);
  // Line input at a fixed place of a form, (row, column): an answer that
  // had keys not taken is refused with readLine's line, shown at
  // `refusal`, and the field is asked again at its own place, the screen
  // from it on as it stood before the answer was typed. The line is blanked
  // once an answer is taken.
  struct Place {
    int row;
    int column;
  };
  std::string readLineInPlace(Place field, Place refusal, const LineField& form = kAnswerField);

 private:
  // Where a question begins on the cursor's row, and its cells.
  struct Question {
    int column = 1;
    std::vector<Cell> cells;
  };

  void changed() { backend_.screenChanged(screen_); }
  // The answer typed, or nothing when keys did not fit the field.
  std::optional<std::string> readAnswer(const LineField& field);
  void echoTyped(const Key& key);
  void eraseLastTyped();
  Question questionBeforeCursor() const;
  void refuseAnswer(const LineField& field, const Question& question, Colour echo);

  ConsoleBackend& backend_;
  ScreenModel screen_;
};

}  // namespace trevol
