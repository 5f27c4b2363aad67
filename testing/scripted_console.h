#pragma once
// The console for tests, and the one way tests script keys: a queue of
// keystrokes and snapshots of the screen model at every key wait. When the
// queue runs dry while the program waits, the test fails at once with the
// screen it saw; it never hangs.

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace trevol::testing {

// Thrown when the program waits for a key and none is left.
class ScriptExhausted : public std::logic_error {
 public:
  explicit ScriptExhausted(const std::string& screen);
};

class ScriptedBackend final : public ConsoleBackend {
 public:
  Key waitKey(const ScreenModel& screen) override;
  void screenChanged(const ScreenModel& screen) override {
    if (watcher_) watcher_(screen);
  }
  // Passes every change of the screen to the watcher: for what shows while
  // the program works without waiting for a key (a running count, a
  // progress symbol).
  void watchChanges(std::function<void(const ScreenModel&)> watcher) { watcher_ = std::move(watcher); }

  // From now on a key wait with no key left ends the program as Ctrl-C
  // does (ProgramExit, status 130) instead of failing the test.
  void endProgramWhenKeysRunOut() { endWhenKeysRunOut_ = true; }

  void push(Key key) { keys_.push_back(key); }
  std::size_t keysLeft() const { return keys_.size(); }
  // The screen as it was at each key wait, in order.
  const std::vector<ScreenModel>& waits() const { return waits_; }

 private:
  std::deque<Key> keys_;
  std::vector<ScreenModel> waits_;
  std::function<void(const ScreenModel&)> watcher_;
  bool endWhenKeysRunOut_ = false;
};

class ScriptedConsole {
 public:
  ScriptedConsole() : console_(backend_) {}
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  Console& console() { return console_; }
  const ScreenModel& screen() const { return console_.screen(); }
  ScriptedBackend& backend() { return backend_; }
  const ScriptedBackend& backend() const { return backend_; }

  // Queues single keys: every character of `keys` is one key press.
  ScriptedConsole& press(std::string_view keys);
  // Queues a typed line: its characters, then Enter.
  ScriptedConsole& typeLine(std::string_view line);
  ScriptedConsole& pressExtended(unsigned char code);
  // Queues a line as a terminal sends it, in UTF-8 or any other bytes,
  // decoded into keys as the terminal's keyboard is; then Enter.
  ScriptedConsole& typeTerminalLine(std::string_view bytes);

  // The screen at the n-th key wait (0-based), or the last one.
  const ScreenModel& atWait(std::size_t n) const { return backend_.waits().at(n); }
  std::size_t waitCount() const { return backend_.waits().size(); }
  // Row r (1-based) of the current screen, trailing blanks removed.
  std::string row(int r) const;

  // From now on keeps row r each time a change of the screen changes it.
  void recordRow(int r);
  const std::vector<std::string>& rowHistory() const { return rowHistory_; }

 private:
  ScriptedBackend backend_;
  Console console_;
  std::vector<std::string> rowHistory_;
};

// Row r of a screen without trailing blanks.
std::string trimmedRow(const ScreenModel& screen, int row);
// The colour of every cell of a row as a string of 'n' (normal) and 'B'
// (bright), trailing normal cells removed: handy for exact colour checks.
std::string rowColours(const ScreenModel& screen, int row);

}  // namespace trevol::testing
