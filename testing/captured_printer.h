#pragma once
// A printer port for tests: records every byte sent, and can be told to
// fail like a printer that is off line.

#include <string>

#include "platform/failure.h"
#include "platform/printer.h"

namespace trevol::testing {

class CapturedPrinter final : public PrinterPort {
 public:
  void open(StepNumber step) override {
    if (offline_) fail(error_code::kPrinterDeviceFault, step);
    ++opens_;
    open_ = true;
  }
  void write(std::string_view bytes, StepNumber step) override {
    if (offline_ || failWrites_ > 0) {
      if (failWrites_ > 0) --failWrites_;
      fail(error_code::kPrinterDeviceFault, step);
    }
    open_ = true;
    bytes_.append(bytes);
  }
  void close() override { open_ = false; }

  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }
  bool isOpen() const { return open_; }
  int opens() const { return opens_; }
  // Every open and write fails while off line.
  void setOffline(bool offline) { offline_ = offline; }
  // The next n writes fail, then the printer works again.
  void failNextWrites(int n) { failWrites_ = n; }

 private:
  std::string bytes_;
  bool open_ = false;
  bool offline_ = false;
  int failWrites_ = 0;
  int opens_ = 0;
};

}  // namespace trevol::testing
