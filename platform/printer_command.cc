#include "platform/printer_command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace trevol {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTickMs = 100;
constexpr int kEndPollMs = 20;
constexpr std::size_t kLongestErrorLine = 512;
constexpr auto kLookInterval = std::chrono::milliseconds(100);

// The process group of the command that runs, for the fatal-signal path;
// the program runs one printer command at a time.
volatile std::sig_atomic_t g_runningGroup = 0;

std::string secondsText(std::chrono::milliseconds bound) {
  long long ms = bound.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
  return std::to_string(ms) + " ms";
}

// A command is named as it was set, its start kept when the row is short.
FailureDetail commandDetail(const std::string& command, std::string operation, int error, std::string reason) {
  FailureDetail detail = error != 0 ? FailureDetail::ofError(std::move(operation), "|" + command, error)
                                    : FailureDetail::ofReason(std::move(operation), "|" + command, std::move(reason));
  detail.cut = FailureDetail::Cut::End;
  return detail;
}

[[noreturn]] void failToStart(const std::string& command, int error) {
  fail(error_code::kPrinterDeviceFault, commandDetail(command, "start", error, ""));
}

int millisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, kTickMs));
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The program's environment with the settings given, which replace those
// of the same names.
std::vector<std::string> environmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> all;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    bool replaced = std::any_of(settings.begin(), settings.end(), [&](const std::string& setting) {
      std::size_t equals = setting.find('=');
      return text.substr(0, equals + 1) == std::string_view(setting).substr(0, equals + 1);
    });
    if (!replaced) all.emplace_back(text);
  }
  all.insert(all.end(), settings.begin(), settings.end());
  return all;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void runInChild(const char* command, int input, int errors, char* const* environment) {
  ::setpgid(0, 0);
  // The program ignores SIGPIPE and SIGXFSZ and holds some signals back
  // at times; the command starts with the usual state.
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::dup2(input, STDIN_FILENO);
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devnull >= 0) ::dup2(devnull, STDOUT_FILENO);
  ::dup2(errors, STDERR_FILENO);
  const char* arguments[] = {"sh", "-c", command, nullptr};
  ::execve("/bin/sh", const_cast<char* const*>(arguments), environment);
  constexpr char kNoShell[] = "cannot run /bin/sh\n";
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kNoShell, sizeof kNoShell - 1);
  ::_exit(127);
}

// Holds back the signals that end the program while a command is being
// ended, so that a second interrupt cannot end the program before it.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void killPrinterCommandNow() noexcept {
  pid_t group = static_cast<pid_t>(g_runningGroup);
  if (group > 0) ::kill(-group, SIGKILL);
}

// ---- PrinterCommandRun

PrinterCommandRun::PrinterCommandRun(const std::string& command, const PrinterCommandLimits& limits,
                                     const WaitTick& tick, const std::vector<std::string>& environment)
    : command_(command), limits_(limits), tick_(tick) {
  // The shell would run an empty command and end well, and the chart would
  // go nowhere without a word.
  if (command_.find_first_not_of(" \t") == std::string::npos) {
    fail(error_code::kPrinterDeviceFault, commandDetail(command_, "start", 0, "no command follows the |"));
  }
  // Made before the fork: the child may only make async-signal-safe calls.
  std::vector<std::string> variables = environmentWith(environment);
  std::vector<char*> childEnvironment;
  for (std::string& variable : variables) childEnvironment.push_back(variable.data());
  childEnvironment.push_back(nullptr);
  int input[2];
  int errors[2];
  if (::pipe2(input, O_CLOEXEC) != 0) failToStart(command_, errno);
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    int error = errno;
    ::close(input[0]);
    ::close(input[1]);
    failToStart(command_, error);
  }
  pid_t child = ::fork();
  if (child < 0) {
    int error = errno;
    for (int fd : {input[0], input[1], errors[0], errors[1]}) ::close(fd);
    failToStart(command_, error);
  }
  if (child == 0) runInChild(command_.c_str(), input[0], errors[1], childEnvironment.data());
  // Set on both sides, so that the group exists before either goes on.
  ::setpgid(child, child);
  pid_ = child;
  g_runningGroup = child;
  ::close(input[0]);
  ::close(errors[1]);
  input_ = input[1];
  errors_ = errors[0];
  setNonBlocking(input_);
  setNonBlocking(errors_);
}

PrinterCommandRun::~PrinterCommandRun() { end(); }

bool PrinterCommandRun::leaderEnded() {
  if (ended_) return true;
  // Looked at without collecting it: while it is not collected its number
  // (and its group's) cannot be reused, so the group can still be killed.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  if (info.si_pid == 0) return false;
  ended_ = true;
  status_ = info.si_code == CLD_EXITED ? info.si_status : -info.si_status;
  return true;
}

void PrinterCommandRun::readErrors(int waitMs) {
  if (errors_ < 0) return;
  if (waitMs > 0) {
    pollfd watched{errors_, POLLIN, 0};
    if (::poll(&watched, 1, waitMs) <= 0) return;
  }
  std::array<char, 4096> bytes;
  for (;;) {
    ssize_t got = ::read(errors_, bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) {
        ::close(errors_);
        errors_ = -1;
      }
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      char ch = bytes[static_cast<std::size_t>(i)];
      if (ch == '\n') {
        if (!errorLine_.empty()) lastErrorLine_ = errorLine_;
        errorLine_.clear();
      } else if (ch != '\r' && errorLine_.size() < kLongestErrorLine) {
        errorLine_ += ch;
      }
    }
  }
}

void PrinterCommandRun::send(std::string_view bytes) {
  Clock::time_point now = Clock::now();
  Clock::time_point deadline = now + limits_.stall;
  // A command that has ended is found by a broken pipe; one whose input
  // something it started still holds is looked at now and then.
  if (now - lastLook_ >= kLookInterval) {
    lastLook_ = now;
    if (leaderEnded() && status_ != 0) failForStatus();
  }
  while (!bytes.empty() && input_ >= 0) {
    if (ended_) {
      if (status_ != 0) failForStatus();
      closeInput();  // done with status 0: it wants no more
      return;
    }
    ssize_t done = ::write(input_, bytes.data(), bytes.size());
    if (done > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(done));
      deadline = Clock::now() + limits_.stall;
      continue;
    }
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && errno == EPIPE) {
      // It closed its input: what it says at its end decides.
      closeInput();
      waitForEnd(Clock::now() + limits_.stall, true);
      if (!leaderEnded()) failWith("it stopped reading and did not end");
      if (status_ != 0) failForStatus();
      return;
    }
    if (done < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      failWith(std::string("writing to it failed: ") + std::strerror(errno));
    }
    if (Clock::now() >= deadline) {
      failWith("it took no bytes for " + secondsText(limits_.stall));
    }
    // The command's standard error is read while waiting, so that a command
    // that writes much there never waits on the program.
    std::array<pollfd, 2> watched{pollfd{input_, POLLOUT, 0}, pollfd{errors_, POLLIN, 0}};
    ::poll(watched.data(), errors_ >= 0 ? 2 : 1, millisecondsUntil(deadline));
    readErrors(0);
    leaderEnded();
    if (tick_) tick_();
  }
}

void PrinterCommandRun::finish() {
  closeInput();
  waitForEnd(Clock::now() + limits_.stall, true);
  if (!leaderEnded()) {
    failWith("it did not end " + secondsText(limits_.stall) + " after the chart");
  }
  if (status_ != 0) failForStatus();
  end();
}

void PrinterCommandRun::waitForEnd(Clock::time_point deadline, bool tick) {
  while (!leaderEnded() && Clock::now() < deadline) {
    // The wait is short: the command's end shows in waitid, not always on
    // its standard error, which what it started may keep open.
    int waitMs = std::max(1, std::min(millisecondsUntil(deadline), kEndPollMs));
    if (errors_ >= 0) {
      readErrors(waitMs);
    } else {
      ::poll(nullptr, 0, waitMs);
    }
    if (tick && tick_) tick_();
  }
}

void PrinterCommandRun::closeInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

void PrinterCommandRun::failForStatus() {
  if (status_ > 0) failWith("it ended with status " + std::to_string(status_));
  int signal = -status_;
  const char* name = ::strsignal(signal);
  failWith("it was ended by signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : ""));
}

void PrinterCommandRun::failWith(const std::string& reason) {
  // Once the group has gone, what it wrote to its standard error is all
  // there to read.
  stopGroup();
  readErrors(0);
  FailureDetail detail = commandDetail(command_, "print through", 0, reason);
  detail.note = errorLine_.empty() ? lastErrorLine_ : errorLine_;
  end();
  fail(error_code::kPrinterDeviceFault, std::move(detail));
}

void PrinterCommandRun::end() noexcept {
  stopGroup();
  if (errors_ >= 0) ::close(errors_);
  errors_ = -1;
}

void PrinterCommandRun::stopGroup() noexcept {
  if (collected_ || pid_ < 0) return;
  EndSignalsHeld held;
  closeInput();
  if (!leaderEnded()) {
    ::kill(-pid_, SIGTERM);
    ::kill(-pid_, SIGCONT);  // a stopped command takes its SIGTERM only when it goes on
    Clock::time_point deadline = Clock::now() + limits_.grace;
    while (!leaderEnded() && Clock::now() < deadline) ::poll(nullptr, 0, kEndPollMs);
  }
  // Whatever of the group is left (the command itself after the grace, or
  // what it started and left behind) goes with it.
  ::kill(-pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  collected_ = true;
  g_runningGroup = 0;
}

// ---- CommandPrinter

namespace {

// A page of the widest chart, and more: the bytes given to the command at
// most in one go between pages.
constexpr std::size_t kBufferBytes = 64 * 1024;

constexpr std::string_view kChartFileVariable = "TREVOL_CHART_FILE";
constexpr std::string_view kChartTitleVariable = "TREVOL_CHART_TITLE";

}  // namespace

CommandPrinter::CommandPrinter(std::string command, PrinterCommandLimits limits, WaitTick whileWaiting)
    : command_(std::move(command)),
      limits_(std::move(limits)),
      whileWaiting_(std::move(whileWaiting)),
      kept_(limits_) {}

void CommandPrinter::open() {
  if (run_) return;
  std::vector<std::string> environment;
  if (named_) {
    environment.push_back(std::string(kChartFileVariable) + "=" + named_->fileName);
    environment.push_back(std::string(kChartTitleVariable) + "=" + named_->title);
  }
  run_ = std::make_unique<PrinterCommandRun>(command_, limits_, whileWaiting_, environment);
}

template <typename Operation>
void CommandPrinter::onRun(Operation&& operation) {
  try {
    operation();
  } catch (const Failure&) {
    run_.reset();
    throw;
  }
}

void CommandPrinter::send(std::string_view bytes) {
  holding_ = false;
  onRun([&] {
    open();
    run_->send(bytes);
  });
  taken_ = true;
}

void CommandPrinter::write(std::string_view bytes) {
  // Kept first, so that a Retry sends the bytes whose sending failed too.
  kept_.append(bytes);
  if (!taken_ && !holding_) {
    send(bytes);
    return;
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferBytes) flush();
}

void CommandPrinter::startChart() {
  if (!run_) holding_ = true;
}

void CommandPrinter::nameChart(const PrintedChart& chart) {
  if (run_) return;
  named_ = chart;
  holding_ = false;
  flush();
}

void CommandPrinter::flush() {
  if (buffer_.empty()) return;
  // Whether the run takes them or fails, the kept bytes hold them now.
  try {
    send(buffer_);
  } catch (const Failure&) {
    buffer_.clear();
    throw;
  }
  buffer_.clear();
}

void CommandPrinter::finish() {
  finishing_ = true;
  flush();
  if (run_) onRun([&] { run_->finish(); });
  close();
}

void CommandPrinter::resume() {
  run_.reset();
  buffer_.clear();
  if (kept_.lostError() != 0) {
    FailureDetail detail = FailureDetail::ofReason(
        "print again through", "|" + command_,
        std::string("the chart's printer bytes could not be kept: ") + std::strerror(kept_.lostError()));
    detail.cut = FailureDetail::Cut::End;
    fail(error_code::kPrinterDeviceFault, std::move(detail));
  }
  onRun([&] {
    open();
    kept_.forEachPiece([&](std::string_view piece) { run_->send(piece); });
  });
  if (finishing_) finish();
}

void CommandPrinter::close() {
  run_.reset();
  kept_.clear();
  buffer_.clear();
  taken_ = false;
  holding_ = false;
  named_.reset();
  finishing_ = false;
}

}  // namespace trevol
