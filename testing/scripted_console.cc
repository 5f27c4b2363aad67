/*
 * Feeds a test's scripted keys to the console and keeps what the screen showed. The typing methods
 * add keys at the back of the backend's queue and waitKey() takes them from the front, so a test
 * queues its input before it runs the code that waits. What a row shows between two waits is
 * caught by the watcher that recordRow() sets.
 */
#include "testing/scripted_console.h"

#include "platform/key_decoder.h"
#include "platform/program_exit.h"

namespace trevol::testing {
namespace {

// The status of a program ended by Ctrl-C.
constexpr int kInterruptedStatus = 130;

}  // namespace

ScriptExhausted::ScriptExhausted(const std::string& screen)
    : std::logic_error("the program waits for a key, but the script has none left; screen:\n" + screen) {}

Key ScriptedBackend::waitKey(const ScreenModel& screen) {
  // Stored before the queue is looked at, so the wait that ends in an exception is in waits() too.
  waits_.push_back(screen);
  if (keys_.empty() && endWhenKeysRunOut_) throw ProgramExit{kInterruptedStatus, ProgramExit::Screen::Keep};
  if (keys_.empty()) throw ScriptExhausted(screen.text());
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

ScriptedConsole& ScriptedConsole::press(std::string_view keys) {
  for (char ch : keys) backend_.push(Key::character(static_cast<unsigned char>(ch)));
  return *this;
}

ScriptedConsole& ScriptedConsole::typeLine(std::string_view line) {
  press(line);
  backend_.push(Key::character(kEnterKey));
  return *this;
}

ScriptedConsole& ScriptedConsole::typeTerminalLine(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), keys);
  // Bytes that end in an unfinished sequence are still held by the decoder; the timeout settles
  // them before Enter is queued.
  if (decoder.awaitingMore()) decoder.timeout(keys);
  for (const Key& key : keys) backend_.push(key);
  backend_.push(Key::character(kEnterKey));
  return *this;
}

ScriptedConsole& ScriptedConsole::pressExtended(unsigned char code) {
  backend_.push(Key::extended(code));
  return *this;
}

std::string ScriptedConsole::row(int r) const { return trimmedRow(screen(), r); }

void ScriptedConsole::recordRow(int r) {
  // The backend holds one watcher, so a later call replaces the row watched while the history goes
  // on in the same list.
  backend_.watchChanges([this, r](const ScreenModel& screen) {
    std::string text = trimmedRow(screen, r);
    if (rowHistory_.empty() || rowHistory_.back() != text) rowHistory_.push_back(std::move(text));
  });
}

std::string trimmedRow(const ScreenModel& screen, int row) {
  std::string text = screen.rowText(row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string rowColours(const ScreenModel& screen, int row) {
  std::string colours;
  for (int column = 1; column <= kScreenColumns; ++column) {
    colours += screen.cell(row, column).colour == Colour::Bright ? 'B' : 'n';
  }
  colours.erase(colours.find_last_not_of('n') + 1);
  return colours;
}

}  // namespace trevol::testing
