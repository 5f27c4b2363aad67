#pragma once
// The printer on the first parallel port: a character device that takes
// bytes as they are. Opened once per chart; bytes are appended.

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace trevol {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Every failure to open or write is the printer device fault.
  virtual void open(StepNumber step) = 0;
  virtual void write(std::string_view bytes, StepNumber step) = 0;
  virtual void close() = 0;
};

// The real device: the file named by TREVOL_PRINTER, or /dev/lp0 when it is
// unset. A value beginning with "|" names a command that receives the bytes
// on its standard input (for example a print queue in raw mode).
class DevicePrinter final : public PrinterPort {
 public:
  explicit DevicePrinter(std::string target);
  ~DevicePrinter() override;
  // The target named by the environment.
  static std::string targetFromEnvironment();

  void open(StepNumber step) override;
  void write(std::string_view bytes, StepNumber step) override;
  void close() override;

 private:
  void openPipe(StepNumber step);

  std::string target_;
  int fd_ = -1;
  int child_ = -1;
};

inline constexpr const char* kPrinterVariable = "TREVOL_PRINTER";
inline constexpr const char* kDefaultPrinterDevice = "/dev/lp0";

}  // namespace trevol
