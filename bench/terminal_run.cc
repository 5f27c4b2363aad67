/*
 * Times one scripted session of the program in a pseudo-terminal. The directory is first cleared
 * of earlier output, then a forked child takes the slave side as its controlling terminal and runs
 * the program. The parent writes the whole script to the master side, counts the output bytes
 * until the terminal closes, and then collects the child's peak memory and exit status. A run that
 * fails ends the calling process instead of returning figures.
 */
#include "bench/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/screen.h"

namespace trevol::bench {
namespace {

// Limits one silent wait, not the whole run: each output that arrives starts the two minutes
// again.
constexpr int kTerminalTimeoutMs = 120'000;

}  // namespace

void removeOutputOf(const std::string& directory, bool keepIndex) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    bool paf = name == "indiv2.dat" || name == "marr2.dat" || name == "name2.dat";
    // Without keepIndex the index goes too, so only the three database files stay.
    if (paf || (keepIndex && name == "trevol.idx")) continue;
    std::filesystem::remove(entry.path());
  }
}

Measurement terminalRun(const std::string& directory, const SessionScript& script, bool keepIndex,
                        const std::string& printer) {
  removeOutputOf(directory, keepIndex);
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) std::abort();
  // Raw from the start, so that keys typed before the program sets its own
  // mode arrive as they are.
  termios mode{};
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(slave, TCSANOW, &mode);
  winsize size{};
  size.ws_row = kScreenRows;
  size.ws_col = kScreenColumns;
  ::ioctl(master, TIOCSWINSZ, &size);
  std::string program = programDirectory() + "/trevol";

  // Clearing the directory and setting up the terminal stay outside the measured time.
  Clock::time_point start = Clock::now();
  pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    ::close(slave);
    ::close(master);
    ::setenv("TERM", "xterm", 1);
    ::setenv("TREVOL_PRINTER", printer.c_str(), 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  std::string keys = script.keys;
  // Raw mode turns off the translation of CR to LF, so Enter must arrive as CR: "a\nb" is sent as
  // "a\rb".
  for (char& key : keys) {
    if (key == '\n') key = '\r';
  }
  if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
  Measurement m;
  std::vector<char> drained(64 * 1024);
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    int got = ::poll(&ready, 1, kTerminalTimeoutMs);
    if (got == 0) {
      std::fprintf(stderr, "%s: the program did not end; is the script right?\n", script.what);
      ::kill(child, SIGKILL);
      // The killed child is still waited for below, where its signal status fails the WIFEXITED
      // check and leads to exit 1.
      break;
    }
    // An interrupted poll is simply tried again.
    if (got < 0) continue;
    ssize_t bytes = ::read(master, drained.data(), drained.size());
    if (bytes <= 0) break;  // EIO: the program has ended and closed the terminal
    m.outputBytes += bytes;
  }
  int status = 0;
  m.programPeakMiB = waitForPeakMiB(child, status);
  m.seconds = secondsSince(start);
  ::close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: the program ended with status %d\n", script.what, status);
    std::exit(1);
  }
  return m;
}

// The same session through the scripted console in this process.

}  // namespace trevol::bench
