#pragma once
// A printer that is a command: each chart's printer bytes go to the
// standard input of one run of `sh -c COMMAND`. The run is watched as a
// printer is: a command that cannot be started, ends with a status other
// than 0, is killed, or takes no bytes (or does not end) within a bound is
// a printer fault, reported with the last line the command wrote to its
// standard error. That output never reaches the program's screen.

#include <sys/types.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace trevol {

struct PrinterCommandLimits {
  // How long a command may take no byte while bytes wait for it, and how
  // long it may take to end once its input is closed.
  std::chrono::milliseconds stall{30000};
  // How long a command that is given up (a chart not finished, the program
  // ending) may take to end after SIGTERM before it is killed.
  std::chrono::milliseconds grace{2000};
  // The chart's printer bytes are kept in memory up to this size for a
  // Retry, beyond it in a temporary file.
  std::size_t keptInMemory = 1024 * 1024;
  // and no more than this in all, so that a very large chart does not fill
  // the temporary directory; a chart beyond it cannot be sent again.
  std::uint64_t keptAtMost = std::uint64_t{512} * 1024 * 1024;
  // Where that file is made; empty: TMPDIR, else /tmp.
  std::string temporaryDirectory;
};

// Called about ten times a second while the program waits for a command,
// so that the program stays responsive to the user (an interrupt ends the
// program); it may throw to end the wait.
using WaitTick = std::function<void()>;

// One run of the command, in a process group of its own, so that ending it
// ends whatever it started.
class PrinterCommandRun {
 public:
  // Starts the command; a failure to start is a printer fault.
  PrinterCommandRun(const std::string& command, const PrinterCommandLimits& limits, const WaitTick& tick);
  PrinterCommandRun(const PrinterCommandRun&) = delete;
  PrinterCommandRun& operator=(const PrinterCommandRun&) = delete;
  // Ends a command still running (see end()).
  ~PrinterCommandRun();

  // Gives the bytes to the command, waiting as long as it takes them. A
  // command that has ended with status 0 takes no more: the bytes are
  // dropped, as a pipe's reader that has had enough is no failure.
  void send(std::string_view bytes);
  // Closes the command's input and waits for it to end; reports its
  // failure.
  void finish();
  // Closes its input and ends it without a report: SIGTERM, then after the
  // grace SIGKILL, to its whole process group; then collects it.
  void end() noexcept;

 private:
  // Ends the group and collects the command, leaving its standard error
  // to be read.
  void stopGroup() noexcept;
  bool leaderEnded();
  // Reads what the command wrote to its standard error, keeping the last
  // line; `wait` in milliseconds for it to come.
  void readErrors(int waitMs);
  // The report of a run that failed: the reason, with the command's last
  // line of standard error; the run is ended.
  [[noreturn]] void failWith(const std::string& reason);
  [[noreturn]] void failForStatus();
  void waitForEnd(std::chrono::steady_clock::time_point deadline, bool tick);
  void closeInput();

  const std::string& command_;
  const PrinterCommandLimits& limits_;
  const WaitTick& tick_;
  pid_t pid_ = -1;
  int input_ = -1;
  int errors_ = -1;
  bool collected_ = false;
  int status_ = 0;
  bool ended_ = false;  // the leader has ended; status_ holds how
  std::chrono::steady_clock::time_point lastLook_{};
  std::string lastErrorLine_;
  std::string errorLine_;
};

// The chart's printer bytes, kept for a Retry: in memory up to a bound,
// beyond it in a temporary file made with mkstemp (a name of its own,
// created exclusively, readable by the user alone) and unlinked at once,
// so that it goes when it is closed, however the program ends.
class KeptPrinterBytes {
 public:
  explicit KeptPrinterBytes(const PrinterCommandLimits& limits) : limits_(limits) {}
  KeptPrinterBytes(const KeptPrinterBytes&) = delete;
  KeptPrinterBytes& operator=(const KeptPrinterBytes&) = delete;
  ~KeptPrinterBytes() { clear(); }

  // Never fails: bytes that cannot be kept make the whole lost (lostError).
  void append(std::string_view bytes);
  // Calls `use` with the kept bytes in order, a piece at a time.
  void forEachPiece(const std::function<void(std::string_view)>& use);
  void clear();
  std::size_t size() const { return size_; }
  // The errno that lost the bytes, 0 while they are whole.
  int lostError() const { return lostError_; }
  // Whether a temporary file holds them.
  bool inFile() const { return file_ >= 0; }

 private:
  void moveToFile();
  void writeHeld();
  void lose(int error);

  const PrinterCommandLimits& limits_;
  std::string memory_;
  int file_ = -1;
  std::size_t size_ = 0;
  int lostError_ = 0;
};

// Kills the running printer command's process group at once; safe in a
// signal handler, for a program ending on a fatal signal.
void killPrinterCommandNow() noexcept;

}  // namespace trevol
