#pragma once
// A printer port for tests: records every byte sent, and can be told to
// fail its next writes like a printer that is off line.

#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/printer.h"

namespace trevol::testing {

class CapturedPrinter final : public PrinterPort {
 public:
  void open() override {
    ++opens_;
    open_ = true;
  }
  void write(std::string_view bytes) override {
    if (failWrites_ > 0) {
      --failWrites_;
      fail(error_code::kPrinterDeviceFault);
    }
    open_ = true;
    bytes_.append(bytes);
  }
  void startChart() override { startedAt_.push_back(bytes_.size()); }
  void nameChart(const PrintedChart& chart) override { named_.push_back(chart); }
  void flush() override { flushedAt_.push_back(bytes_.size()); }
  void finish() override {
    if (failFinishes_ > 0) {
      --failFinishes_;
      fail(error_code::kPrinterDeviceFault);
    }
    ++finishes_;
    open_ = false;
  }
  void resume() override { ++resumes_; }
  void close() override { open_ = false; }

  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }
  bool isOpen() const { return open_; }
  int opens() const { return opens_; }
  // The next n writes fail, then the printer works again.
  void failNextWrites(int n) { failWrites_ = n; }
  // The next n ends of a chart's printer output fail, as a printer command
  // that ends badly does.
  void failNextFinishes(int n) { failFinishes_ = n; }
  // How often a chart's printer output was ended, and resumed after Retry.
  int finishes() const { return finishes_; }
  int resumes() const { return resumes_; }
  // How many bytes had been sent at each start of a chart's printer output;
  // the names the charts gave.
  const std::vector<std::size_t>& startedAt() const { return startedAt_; }
  const std::vector<PrintedChart>& named() const { return named_; }
  // How many bytes had been sent at each flush.
  const std::vector<std::size_t>& flushedAt() const { return flushedAt_; }

 private:
  std::string bytes_;
  bool open_ = false;
  int failWrites_ = 0;
  int failFinishes_ = 0;
  int opens_ = 0;
  int finishes_ = 0;
  int resumes_ = 0;
  std::vector<std::size_t> flushedAt_;
  std::vector<std::size_t> startedAt_;
  std::vector<PrintedChart> named_;
};

}  // namespace trevol::testing
