#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/failure.h"

namespace trevol {

namespace {

// A file named as the printer is created when missing, so that the bytes
// can be collected in it; a device is not: a printer that is not attached
// must be reported as not on line, not replaced by a plain file in /dev.
int createFlagFor(const std::string& target) { return target.rfind("/dev/", 0) == 0 ? 0 : O_CREAT; }

[[noreturn]] void failAsPrinter(const std::string& operation, const std::string& target, int error) {
  fail(error_code::kPrinterDeviceFault, FailureDetail::ofError(operation, target, error));
}

}  // namespace

DevicePrinter::DevicePrinter(std::string target, PrinterCommandLimits limits, WaitTick whileWaiting)
    : target_(std::move(target)),
      command_(isCommand() ? target_.substr(1) : std::string()),
      limits_(std::move(limits)),
      whileWaiting_(std::move(whileWaiting)),
      kept_(limits_) {}

DevicePrinter::~DevicePrinter() { close(); }

std::string DevicePrinter::targetFromEnvironment() {
  const char* value = std::getenv(kPrinterVariable);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(kDefaultPrinterDevice);
}

void DevicePrinter::open() {
  if (isCommand()) {
    if (!run_) run_ = std::make_unique<PrinterCommandRun>(command_, limits_, whileWaiting_);
    return;
  }
  if (fd_ >= 0) return;
  fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | createFlagFor(target_), 0644);
  if (fd_ < 0) failAsPrinter("open the printer", target_, errno);
}

template <typename Operation>
void DevicePrinter::onRun(Operation&& operation) {
  try {
    operation();
  } catch (const Failure&) {
    run_.reset();
    throw;
  }
}

void DevicePrinter::write(std::string_view bytes) {
  if (isCommand()) {
    // Kept first, so that a Retry sends the bytes whose sending failed too.
    kept_.append(bytes);
    onRun([&] {
      open();
      run_->send(bytes);
    });
    return;
  }
  open();
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t done = ::write(fd_, data, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      close();
      failAsPrinter("write to the printer", target_, error);
    }
    data += done;
    left -= static_cast<std::size_t>(done);
  }
}

void DevicePrinter::finish() {
  if (!isCommand()) {
    close();
    return;
  }
  finishing_ = true;
  if (run_) onRun([&] { run_->finish(); });
  run_.reset();
  kept_.clear();
  finishing_ = false;
}

void DevicePrinter::resume() {
  if (!isCommand()) return;
  run_.reset();
  if (kept_.lostError() != 0) {
    FailureDetail detail = FailureDetail::ofReason(
        "print again through", target_,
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

void DevicePrinter::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  run_.reset();
  kept_.clear();
  finishing_ = false;
}

}  // namespace trevol
