#pragma once
// The console backend for real use: draws the screen model on a VT/ANSI
// terminal (the normal screen, so that the last screen stays visible when
// the program ends) and reads keys through POSIX termios.
//
// Output is sent as the difference from what the terminal shows, at most
// about 30 times a second while output runs without a key wait, and always
// before a key wait. Key waits block in poll(). Ctrl-C (SIGINT), the
// quit key Ctrl-backslash (SIGQUIT), SIGTERM and SIGHUP end the program
// with status 128 + the signal's number, 130 for Ctrl-C (ProgramExit,
// thrown at the next screen change or key wait); Ctrl-Z suspends it with the terminal given back; a
// resize redraws the screen. The terminal's own mode is given back by one
// idempotent restore that runs from the destructor, from atexit and, on a
// second interrupt, from the signal handler itself; any other signal that
// would end the process (a fault, an abort) runs the restore before its
// default action.

#include <chrono>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/program_exit.h"
#include "platform/renderer.h"

namespace trevol {

// The terminal cannot show the program: standard input or output is no
// terminal, or it is smaller than the screen. The message is one line.
class TerminalUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TerminalBackend final : public ConsoleBackend {
 public:
  // The status of a program ended by a signal, as a shell reports it.
  static constexpr int exitStatusOnSignal(int signal) { return 128 + signal; }

  // Checks the terminal, installs the signal handlers and enters the
  // key-by-key mode. Only one exists at a time.
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  Key waitKey(const ScreenModel& screen) override;
  void screenChanged(const ScreenModel& screen) override;
  void present(const ScreenModel& screen) override;

  // Ends the terminal's use: shows the screen as it is last (Keep) or
  // clears it (Clear), then gives the terminal back.
  void finish(const ScreenModel& screen, ProgramExit::Screen end);

  // Gives the terminal back; safe to call at any time, also more than once.
  static void restoreTerminal();

 private:
  using Clock = std::chrono::steady_clock;
  // About 30 screen updates a second while output runs without a key wait.
  static constexpr Clock::duration kFlushInterval = std::chrono::milliseconds(33);
  static constexpr int kChangesPerClockCheck = 8;

  // Whether the next throttled flush is due; reads the clock every few
  // changes only.
  bool flushDue();
  void flush(const ScreenModel& screen);
  void writeToTerminal(const std::string& bytes);
  // Acts on the signals that came since the last look: throws ProgramExit
  // for an interrupt, suspends for Ctrl-Z, forgets the drawn frame after a
  // resize or a continue so that the next flush redraws in full.
  void handleSignals();
  void suspend();
  // Blocks until the keyboard or a signal has something; decodes the bytes.
  void waitForInput();
  void readKeyboard();

  KeyDecoder decoder_;
  std::deque<Key> keys_;
  std::optional<DrawnFrame> drawn_;
  Clock::time_point lastFlush_;
  int changesSinceClockCheck_ = 0;
};

}  // namespace trevol
