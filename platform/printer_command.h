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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/kept_printer_bytes.h"
#include "platform/printer_limits.h"
#include "platform/printer_port.h"

namespace trevol {

// One run of the command, in a process group of its own, so that ending it
// ends whatever it started.
class PrinterCommandRun {
 public:
  // Starts the command; a failure to start is a printer fault.
  // `environment` holds NAME=value settings added to the command's
  // environment.
  PrinterCommandRun(const std::string& command, const PrinterCommandLimits& limits, const WaitTick& tick,
                    const std::vector<std::string>& environment = {});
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

// The printer that is a command: one run for each chart, which gets the
// chart's bytes a page at a time after its first, and all the chart's
// bytes again after Retry. A chart that is named gives its run the names
// TREVOL_CHART_FILE and TREVOL_CHART_TITLE in its environment.
class CommandPrinter final : public PrinterPort {
 public:
  CommandPrinter(std::string command, PrinterCommandLimits limits, WaitTick whileWaiting);
  ~CommandPrinter() override { close(); }

  // Starts the chart's run.
  void open() override;
  void write(std::string_view bytes) override;
  void startChart() override;
  // Starts the run with the chart's names, when it has not started.
  void nameChart(const PrintedChart& chart) override;
  void flush() override;
  // Closes the run's input and waits for it to end.
  void finish() override;
  // A new run gets the chart's printer bytes from the start, and ends as
  // the chart did when it failed at the chart's end.
  void resume() override;
  // Ends the run without a report.
  void close() override;

 private:
  // A run of the command that failed is ended at once; its bytes stay kept.
  template <typename Operation>
  void onRun(Operation&& operation);
  void send(std::string_view bytes);

  std::string command_;
  PrinterCommandLimits limits_;
  WaitTick whileWaiting_;
  std::unique_ptr<PrinterCommandRun> run_;
  KeptPrinterBytes kept_;
  // The bytes not yet handed on; the run has taken bytes of the chart.
  std::string buffer_;
  bool taken_ = false;
  // The chart's bytes wait for its name; the name, once given.
  bool holding_ = false;
  std::optional<PrintedChart> named_;
  // The chart's printer output has been asked to end.
  bool finishing_ = false;
};

// Kills the running printer command's process group at once; safe in a
// signal handler, for a program ending on a fatal signal.
void killPrinterCommandNow() noexcept;

}  // namespace trevol
