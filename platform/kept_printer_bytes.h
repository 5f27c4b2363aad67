#pragma once
// The chart's printer bytes, kept for a Retry through a printer command.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/printer_limits.h"

namespace trevol {

// In memory up to a bound, beyond it in a temporary file made with mkstemp
// (a name of its own, created exclusively, readable by the user alone) and
// unlinked at once, so that it goes when it is closed, however the program
// ends.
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

}  // namespace trevol
