#pragma once
// The printer on the first parallel port: a character device that takes
// bytes as they are. Opened once per chart; bytes are appended.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/printer_command.h"

namespace trevol {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Every failure to open or write is the printer device fault, in the
  // step in force.
  virtual void open() = 0;
  virtual void write(std::string_view bytes) = 0;
  // A page of the chart is complete: what the printer holds buffered goes
  // on to it now.
  virtual void flush() {}
  // The chart's printer output ends: what was sent is delivered, and a
  // failure that has not shown yet is reported now.
  virtual void finish() { close(); }
  // After Retry on a printer fault. A device goes on with the next bytes:
  // those that failed are lost. A printer that keeps the chart's bytes
  // sends them all again.
  virtual void resume() {}
  // Releases the printer without reporting, whatever its state; a chart
  // not finished is given up.
  virtual void close() = 0;
};

// The real device: the file named by TREVOL_PRINTER, or /dev/lp0 when it is
// unset. A value beginning with "|" names a command that receives each
// chart's bytes on its standard input (for example a print queue in raw
// mode); see PrinterCommandRun for how it is watched.
//
// Until the printer has taken bytes of a chart, each write goes to it at
// once, so that a printer that is not on line is reported where the chart
// first sends to it. From then on the bytes are buffered and handed on a
// page at a time (flush), when the buffer is full and when the chart ends.
class DevicePrinter final : public PrinterPort {
 public:
  explicit DevicePrinter(std::string target, PrinterCommandLimits limits = {}, WaitTick whileWaiting = {});
  ~DevicePrinter() override;
  // The target named by the environment.
  static std::string targetFromEnvironment();

  void open() override;
  void write(std::string_view bytes) override;
  // A device that fails takes no more of the write it failed in: that
  // write's bytes are lost, as a failed line always is, and the later
  // writes wait for resume().
  void flush() override;
  // For a command: closes its input and waits for it to end.
  void finish() override;
  // A device is handed the writes that waited behind the failed one. For a
  // command: a new run gets the chart's printer bytes from the start, and
  // ends as the chart did when it failed at the chart's end.
  void resume() override;
  // A device is still handed what it was given, without waiting for it; a
  // device that has failed is not.
  void close() override;

 private:
  bool isCommand() const { return !target_.empty() && target_.front() == '|'; }
  // A run of the command that failed is ended at once; its bytes stay kept.
  template <typename Operation>
  void onRun(Operation&& operation);
  // Opens the device when it is not open; the errno of a failure, or 0.
  int openDevice();
  // Writes the bytes to the device; the errno of a failure, 0 when all
  // went, with `done` the bytes it took.
  int writeToDevice(std::string_view bytes, std::size_t& done);
  void flushToDevice();
  void flushToCommand();
  void clearBuffer();

  std::string target_;
  int fd_ = -1;
  // The bytes not yet handed on, and for a device where each write in them
  // ends.
  std::string buffer_;
  std::vector<std::size_t> writeEnds_;
  // The printer has taken bytes of the chart.
  bool taken_ = false;
  // A device failed while bytes wait behind the write it failed in.
  bool failed_ = false;
  // For a command target.
  std::string command_;
  PrinterCommandLimits limits_;
  WaitTick whileWaiting_;
  std::unique_ptr<PrinterCommandRun> run_;
  KeptPrinterBytes kept_;
  // The chart's printer output has been asked to end.
  bool finishing_ = false;
};

inline constexpr const char* kPrinterVariable = "TREVOL_PRINTER";
inline constexpr const char* kDefaultPrinterDevice = "/dev/lp0";

}  // namespace trevol
