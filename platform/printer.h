#pragma once
// The printer the program is given: a device or file, or a command that
// stands for one, named by one setting (TREVOL_PRINTER, which the program
// reads where it starts).

#include <memory>
#include <string>
#include <string_view>

#include "platform/device_file_printer.h"
#include "platform/printer_command.h"
#include "platform/printer_limits.h"
#include "platform/printer_port.h"

namespace trevol {

// A target beginning with "|" names a command that receives each chart's
// bytes on its standard input (for example a print queue in raw mode), see
// CommandPrinter; any other names a device or file, see DeviceFilePrinter.
// The kind is chosen once, when the printer is made.
class DevicePrinter final : public PrinterPort {
 public:
  explicit DevicePrinter(const std::string& target, PrinterCommandLimits limits = {}, WaitTick whileWaiting = {},
                         PrinterRefusal refuse = {});

  void open() override { kind_->open(); }
  void write(std::string_view bytes) override { kind_->write(bytes); }
  void startChart() override { kind_->startChart(); }
  void nameChart(const PrintedChart& chart) override { kind_->nameChart(chart); }
  void flush() override { kind_->flush(); }
  void finish() override { kind_->finish(); }
  void resume() override { kind_->resume(); }
  void close() override { kind_->close(); }

 private:
  std::unique_ptr<PrinterPort> kind_;
};

inline constexpr const char* kPrinterVariable = "TREVOL_PRINTER";
inline constexpr const char* kDefaultPrinterDevice = "/dev/lp0";

}  // namespace trevol
