#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace trevol {
namespace {

// Runs a body in a child process whose terminal is a new pseudo-terminal,
// as the program runs in a real one. The body reports through a pipe; the
// test types on the terminal's other side and reads what was drawn.
class PseudoTerminal {
 public:
  using Body = std::function<void(int report)>;

  PseudoTerminal(int columns, int rows, const Body& body) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    std::string slaveName = ::ptsname(master_);
    int reportPipe[2];
    if (::pipe(reportPipe) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(reportPipe[0]);
      ::setsid();
      int slave = ::open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
      ::ioctl(slave, TIOCSWINSZ, &size);
      ::dup2(slave, STDIN_FILENO);
      ::dup2(slave, STDOUT_FILENO);
      body(reportPipe[1]);
      ::_exit(0);
    }
    ::close(reportPipe[1]);
    report_ = reportPipe[0];
  }
  ~PseudoTerminal() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      finish();
    }
    if (report_ >= 0) ::close(report_);
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return child_ > 0; }
  void type(const std::string& bytes) {
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(master_, bytes.data(), bytes.size()));
  }
  // Waits (drawing output meanwhile) until the report pipe holds `count`
  // more bytes than were read before, or up to a few seconds.
  std::string readReport(std::size_t count) {
    std::string got;
    for (int polls = 0; got.size() < count && polls < 500; ++polls) {
      pollfd fds[2] = {{report_, POLLIN, 0}, {master_, POLLIN, 0}};
      ::poll(fds, 2, 10);
      if (fds[1].revents & POLLIN) drainOutput();
      if (fds[0].revents & POLLIN) {
        char byte;
        if (::read(report_, &byte, 1) != 1) break;
        got += byte;
      }
    }
    return got;
  }
  // Waits for the child to end; returns its exit status.
  int finish() {
    int status = 0;
    for (int polls = 0; polls < 500; ++polls) {
      drainOutput();
      pid_t done = ::waitpid(child_, &status, WNOHANG);
      if (done == child_) break;
      ::usleep(10000);
    }
    drainOutput();
    child_ = -1;
    endSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The signal that ended the child, 0 when it exited.
  int endSignal() const { return endSignal_; }
  const std::string& output() const { return output_; }
  struct termios mode() const {
    struct termios now {};
    ::tcgetattr(master_, &now);
    return now;
  }

 private:
  void drainOutput() {
    char bytes[4096];
    for (;;) {
      pollfd fd{master_, POLLIN, 0};
      if (::poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) return;
      ssize_t count = ::read(master_, bytes, sizeof bytes);
      if (count <= 0) return;
      output_.append(bytes, static_cast<std::size_t>(count));
    }
  }

  int master_ = -1;
  int report_ = -1;
  pid_t child_ = -1;
  int endSignal_ = 0;
  std::string output_;
};

// One report byte per key: the code, with extended keys marked by 'x'
// before them.
void reportKey(int report, Key key) {
  std::string bytes;
  if (!key.isCharacter()) bytes += 'x';
  bytes += static_cast<char>(key.code);
  [[maybe_unused]] ssize_t written = ::write(report, bytes.data(), bytes.size());
}

void reportText(int report, const std::string& text) {
  [[maybe_unused]] ssize_t written = ::write(report, text.data(), text.size());
}

TEST(TerminalBackendTest, KeysTypedTogetherAnswerInOrderAndTheModeIsGivenBack) {
  PseudoTerminal terminal(80, 25, [](int report) {
    TerminalBackend backend;
    struct termios mode {};
    ::tcgetattr(STDIN_FILENO, &mode);
    bool keyByKey = !(mode.c_lflag & (ICANON | ECHO)) && (mode.c_lflag & ISIG);
    reportText(report, keyByKey ? "K" : "L");
    Console console(backend);
    console.print("Prompt");
    for (int i = 0; i < 5; ++i) reportKey(report, backend.waitKey(console.screen()));
    backend.finish(console.screen(), ProgramExit::Screen::Keep);
  });
  ASSERT_TRUE(terminal.started());
  ASSERT_EQ("K", terminal.readReport(1)) << "not in key-by-key mode with signals";
  terminal.type("ab\x1b[A\xC3\xA9\r");
  EXPECT_EQ(std::string("ab") + "x" + char(extended_key::kUp) + "\x82\r", terminal.readReport(6));
  EXPECT_EQ(0, terminal.finish());
  EXPECT_NE(std::string::npos, terminal.output().find("Prompt"));
  const std::string restore = "\x1b[0m\x1b[?25h\x1b[25;1H";
  EXPECT_NE(std::string::npos, terminal.output().rfind(restore)) << "no restore at the end";
  struct termios after = terminal.mode();
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
}

TEST(TerminalBackendTest, LoneEscIsAKeyAfterTheSequenceWait) {
  PseudoTerminal terminal(80, 25, [](int report) {
    TerminalBackend backend;
    ScreenModel screen;
    for (int i = 0; i < 2; ++i) reportKey(report, backend.waitKey(screen));
  });
  ASSERT_TRUE(terminal.started());
  terminal.type("\x1b");
  // Nothing else is typed: the Esc key can only come from the wait ending.
  EXPECT_EQ("\x1b", terminal.readReport(1));
  terminal.type("[");
  EXPECT_EQ("[", terminal.readReport(1));
  EXPECT_EQ(0, terminal.finish());
}

// Keys of the terminal that raise a signal end the key wait; the program
// ends with 128 + the signal's number and the terminal in its own mode.
TEST(TerminalBackendTest, InterruptAndQuitKeysEndTheKeyWaitWithTheirStatus) {
  struct Case {
    const char* key;
    int status;
  };
  const Case cases[] = {{"\x03", 130}, {"\x1c", 131}};  // Ctrl-C: SIGINT; the quit key: SIGQUIT
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    PseudoTerminal terminal(80, 25, [](int report) {
      TerminalBackend backend;
      ScreenModel screen;
      reportText(report, "R");
      try {
        backend.waitKey(screen);
        reportText(report, "key");
      } catch (const ProgramExit& exit) {
        backend.finish(screen, exit.screen);
        ::_exit(exit.status);
      }
    });
    ASSERT_TRUE(terminal.started());
    ASSERT_EQ("R", terminal.readReport(1));
    terminal.type(c.key);
    EXPECT_EQ(c.status, terminal.finish());
    EXPECT_TRUE(terminal.mode().c_lflag & ICANON);
    EXPECT_TRUE(terminal.mode().c_lflag & ECHO);
  }
}

// A fault of the program (or such a signal sent by another process) gives
// the terminal back, then ends the process by the signal as before.
TEST(TerminalBackendTest, FatalSignalsGiveTheTerminalBackBeforeTheirDefaultAction) {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGUSR1}) {
    SCOPED_TRACE(signal);
    PseudoTerminal terminal(80, 25, [signal](int report) {
      // The default action, also where a sanitizer would report first;
      // no core file.
      struct rlimit noCore {};
      ::setrlimit(RLIMIT_CORE, &noCore);
      struct sigaction action {};
      action.sa_handler = SIG_DFL;
      ::sigaction(signal, &action, nullptr);
      TerminalBackend backend;
      reportText(report, "R");
      ::raise(signal);
      reportText(report, "survived");
    });
    ASSERT_TRUE(terminal.started());
    ASSERT_EQ("R", terminal.readReport(1));
    EXPECT_EQ(-1, terminal.finish()) << "ended by the signal, not by exit";
    EXPECT_EQ(signal, terminal.endSignal());
    EXPECT_TRUE(terminal.mode().c_lflag & ICANON);
    EXPECT_TRUE(terminal.mode().c_lflag & ECHO);
  }
}

TEST(TerminalBackendTest, ShowNowDrawsANoticeThatStandsDuringLongWork) {
  PseudoTerminal terminal(80, 25, [](int report) {
    TerminalBackend backend;
    Console console(backend);
    console.waitAnyKey();
    console.print("STANDBY");
    console.showNow();
    reportText(report, "S");
    ::pause();  // the long work: nothing else changes on the screen
  });
  ASSERT_TRUE(terminal.started());
  terminal.type("x");
  ASSERT_EQ("S", terminal.readReport(1));
  EXPECT_NE(std::string::npos, terminal.output().find("STANDBY"));
}

TEST(TerminalBackendTest, TerminalSmallerThanTheScreenIsRefused) {
  PseudoTerminal terminal(79, 25, [](int report) {
    try {
      TerminalBackend backend;
      reportText(report, "accepted");
    } catch (const TerminalUnusable& unusable) {
      reportText(report, unusable.what());
    }
  });
  ASSERT_TRUE(terminal.started());
  EXPECT_EQ(0, terminal.finish());
  const std::string message = "needs a terminal of at least 80 x 25; this one is 79 x 25";
  EXPECT_EQ(message, terminal.readReport(message.size()));
}

}  // namespace
}  // namespace trevol
