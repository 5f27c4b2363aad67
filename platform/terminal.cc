#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/signals.h"

namespace trevol {
namespace {

// What the signal handlers share with the main flow. Handlers only set
// these flags and write a byte to the wake-up pipe (so that a blocked key
// wait returns); the one exception is a second interrupt while the first
// is still waiting to be acted on, which gives the terminal back and ends
// the process from the handler, using only async-signal-safe calls.
volatile std::sig_atomic_t g_endSignal = 0;
volatile std::sig_atomic_t g_suspendAsked = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_resized = 0;
int g_wakeRead = -1;
int g_wakeWrite = -1;

// The restore: the terminal's own mode, saved once, and the bytes that
// reset colours, show the cursor and put it below the drawn screen (or, when
// the screen was cleared, leave it at the top). Both are set before the
// handlers are installed.
volatile std::sig_atomic_t g_rawModeActive = 0;
volatile std::sig_atomic_t g_screenCleared = 0;
struct termios g_savedMode;
constexpr char kRestoreBelowScreen[] = "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";
constexpr char kRestoreAtTop[] = "\x1b[0m\x1b[?25h";
bool g_backendExists = false;

void writeFully(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t done = ::write(fd, data, length);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;  // the terminal is gone; nothing more can be shown
    data += done;
    length -= static_cast<std::size_t>(done);
  }
}

// Async-signal-safe.
void restoreNow() noexcept {
  if (!g_rawModeActive) return;
  g_rawModeActive = 0;
  if (g_screenCleared) {
    writeFully(STDOUT_FILENO, kRestoreAtTop, sizeof kRestoreAtTop - 1);
  } else {
    writeFully(STDOUT_FILENO, kRestoreBelowScreen, sizeof kRestoreBelowScreen - 1);
  }
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_savedMode);
}

void wakeMainFlow() {
  int saved = errno;
  char byte = 0;
  [[maybe_unused]] ssize_t ignored = ::write(g_wakeWrite, &byte, 1);
  errno = saved;
}

void onEndSignal(int signal) {
  if (g_endSignal != 0) {
    restoreNow();
    runSignalHooks();
    ::_exit(TerminalBackend::exitStatusOnSignal(g_endSignal));
  }
  g_endSignal = signal;
  wakeMainFlow();
}

void onSuspend(int) {
  g_suspendAsked = 1;
  wakeMainFlow();
}

void onContinue(int) {
  g_continued = 1;
  wakeMainFlow();
}

void onResize(int) {
  g_resized = 1;
  wakeMainFlow();
}

void installHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Other signals of the program wait while a handler runs, so that the
  // flags are seen in a consistent state.
  for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
  sigaddset(&action.sa_mask, SIGTSTP);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

void setDefaultHandler(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// Key by key without echo; the interrupt and suspend keys keep raising
// their signals, so that Ctrl-C works during long work too. Enter arrives
// as CR; Ctrl-S, Ctrl-Q and Ctrl-V are keys like others.
void enterKeyMode() {
  struct termios mode = g_savedMode;
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
  mode.c_lflag |= ISIG;
  mode.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  // TCSANOW keeps the keys typed ahead.
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  g_rawModeActive = 1;
}

// Runs `work` with the program's signals held back, so that a handler
// does not interleave its own restore with the main flow's.
template <typename Work>
void withSignalsBlocked(Work work) {
  sigset_t block;
  sigset_t previous;
  sigemptyset(&block);
  for (int signal : kEndingSignals) sigaddset(&block, signal);
  sigaddset(&block, SIGTSTP);
  ::sigprocmask(SIG_BLOCK, &block, &previous);
  work();
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void restoreAtExit() { TerminalBackend::restoreTerminal(); }

void checkTerminal() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw TerminalUnusable("standard input and output must be a terminal");
  }
  struct winsize size {};
  // A terminal that reports no size (0 x 0) is taken as large enough.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return;
  if (size.ws_col < kScreenColumns || size.ws_row < kScreenRows) {
    throw TerminalUnusable("needs a terminal of at least 80 x 25; this one is " + std::to_string(size.ws_col) + " x " +
                           std::to_string(size.ws_row));
  }
}

void openWakePipe() {
  if (g_wakeRead >= 0) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw TerminalUnusable(std::string("cannot set up the keyboard: ") + std::strerror(errno));
  }
  g_wakeRead = ends[0];
  g_wakeWrite = ends[1];
}

void drainWakePipe() {
  char bytes[64];
  while (::read(g_wakeRead, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

TerminalBackend::TerminalBackend() {
  assert(!g_backendExists && "only one terminal backend at a time");
  checkTerminal();
  if (::tcgetattr(STDIN_FILENO, &g_savedMode) != 0) {
    throw TerminalUnusable(std::string("cannot read the terminal's mode: ") + std::strerror(errno));
  }
  openWakePipe();
  g_backendExists = true;
  g_screenCleared = 0;
  static const bool registered = std::atexit(restoreAtExit) == 0;
  (void)registered;
  for (int signal : kEndingSignals) installHandler(signal, onEndSignal);
  installHandler(SIGTSTP, onSuspend);
  installHandler(SIGCONT, onContinue);
  installHandler(SIGWINCH, onResize);
  // A fatal signal gives the terminal back first; then the action that
  // stood before takes place (the default, or a sanitizer's report).
  addSignalHook(restoreNow);
  runSignalHooksOnFatalSignals();
  enterKeyMode();
}

TerminalBackend::~TerminalBackend() {
  restoreTerminal();
  g_backendExists = false;
}

void TerminalBackend::restoreTerminal() { withSignalsBlocked(restoreNow); }

void TerminalBackend::screenChanged(const ScreenModel& screen) {
  handleSignals();
  if (flushDue()) flush(screen);
}

bool TerminalBackend::flushDue() {
  // Reading the clock costs more than most changes of the model; a long run
  // of output (the index build's progress symbol) reads it every few
  // changes only.
  if (++changesSinceClockCheck_ < kChangesPerClockCheck) return false;
  changesSinceClockCheck_ = 0;
  return Clock::now() - lastFlush_ >= kFlushInterval;
}

void TerminalBackend::present(const ScreenModel& screen) {
  handleSignals();
  flush(screen);
}

Key TerminalBackend::waitKey(const ScreenModel& screen) {
  for (;;) {
    handleSignals();
    flush(screen);
    if (!keys_.empty()) {
      Key key = keys_.front();
      keys_.pop_front();
      // What the program shows in answer to the key goes out together.
      lastFlush_ = Clock::now();
      return key;
    }
    waitForInput();
  }
}

void TerminalBackend::finish(const ScreenModel& screen, ProgramExit::Screen end) {
  switch (end) {
    case ProgramExit::Screen::Keep: flush(screen); break;
    case ProgramExit::Screen::Clear: {
      std::string bytes(colourSequence(Colour::Normal));
      bytes += vt::kClearScreen;
      writeToTerminal(bytes);
      g_screenCleared = 1;
      break;
    }
  }
  restoreTerminal();
}

void TerminalBackend::flush(const ScreenModel& screen) {
  lastFlush_ = Clock::now();
  if (drawn_ && drawn_->screen.version() == screen.version()) return;
  Rendering rendering = renderScreen(drawn_, screen);
  writeToTerminal(rendering.bytes);
  drawn_ = std::move(rendering.frame);
}

void TerminalBackend::writeToTerminal(const std::string& bytes) {
  writeFully(STDOUT_FILENO, bytes.data(), bytes.size());
}

void TerminalBackend::handleSignals() {
  if (g_endSignal != 0) throw ProgramExit{exitStatusOnSignal(g_endSignal), ProgramExit::Screen::Keep};
  if (g_suspendAsked) {
    g_suspendAsked = 0;
    suspend();
  }
  if (g_continued) {
    // Continued after a stop that was not ours (SIGSTOP): the shell may
    // have set its own mode meanwhile.
    g_continued = 0;
    enterKeyMode();
    drawn_.reset();
  }
  if (g_resized) {
    g_resized = 0;
    drawn_.reset();
  }
}

// Ctrl-Z: the terminal is given back and the process stops as it would
// by default; when it continues, the key mode returns and the screen is
// drawn in full.
void TerminalBackend::suspend() {
  restoreTerminal();
  setDefaultHandler(SIGTSTP);
  ::raise(SIGTSTP);
  installHandler(SIGTSTP, onSuspend);
  enterKeyMode();
  g_continued = 0;
  drawn_.reset();
}

void TerminalBackend::waitForInput() {
  std::array<pollfd, 2> watched{pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{g_wakeRead, POLLIN, 0}};
  int timeout = decoder_.awaitingMore() ? KeyDecoder::kSequenceTimeoutMs : -1;
  int ready = ::poll(watched.data(), watched.size(), timeout);
  if (ready < 0) return;  // interrupted by a signal; the caller looks at the flags
  if (ready == 0) {
    std::vector<Key> keys;
    decoder_.timeout(keys);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    return;
  }
  if (watched[1].revents != 0) drainWakePipe();
  if (watched[0].revents != 0) readKeyboard();
}

void TerminalBackend::readKeyboard() {
  std::array<unsigned char, 256> bytes;
  ssize_t count = ::read(STDIN_FILENO, bytes.data(), bytes.size());
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    // The terminal has hung up; end as for SIGHUP.
    g_endSignal = SIGHUP;
    return;
  }
  std::vector<Key> keys;
  for (ssize_t i = 0; i < count; ++i) decoder_.feed(bytes[static_cast<std::size_t>(i)], keys);
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

}  // namespace trevol
