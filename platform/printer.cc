#include "platform/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// A page of the widest chart, and more: the bytes handed on in one write.
constexpr std::size_t kBufferBytes = 64 * 1024;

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
  if (int error = openDevice(); error != 0) failAsPrinter("open the printer", target_, error);
}

int DevicePrinter::openDevice() {
  if (fd_ >= 0) return 0;
  fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | createFlagFor(target_), 0644);
  return fd_ < 0 ? errno : 0;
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
    if (taken_) {
      buffer_.append(bytes);
      if (buffer_.size() >= kBufferBytes) flush();
      return;
    }
    onRun([&] {
      open();
      run_->send(bytes);
    });
    taken_ = true;
    return;
  }
  if (taken_) {
    buffer_.append(bytes);
    writeEnds_.push_back(buffer_.size());
    if (buffer_.size() >= kBufferBytes) flush();
    return;
  }
  open();
  std::size_t done = 0;
  if (int error = writeToDevice(bytes, done); error != 0) {
    close();
    failAsPrinter("write to the printer", target_, error);
  }
  taken_ = true;
}

int DevicePrinter::writeToDevice(std::string_view bytes, std::size_t& done) {
  done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

void DevicePrinter::flush() {
  if (buffer_.empty()) return;
  if (isCommand()) {
    flushToCommand();
  } else {
    flushToDevice();
  }
}

void DevicePrinter::flushToCommand() {
  std::string bytes = std::move(buffer_);
  buffer_.clear();
  onRun([&] {
    open();
    run_->send(bytes);
  });
}

void DevicePrinter::flushToDevice() {
  std::size_t done = 0;
  int error = openDevice();
  const char* operation = error != 0 ? "open the printer" : "write to the printer";
  if (error == 0) error = writeToDevice(buffer_, done);
  if (error == 0) {
    clearBuffer();
    failed_ = false;
    return;
  }
  // The write the device failed in is lost; those behind it wait.
  auto failedIn = std::upper_bound(writeEnds_.begin(), writeEnds_.end(), done);
  std::size_t lost = *failedIn;
  buffer_.erase(0, lost);
  writeEnds_.erase(writeEnds_.begin(), failedIn + 1);
  for (std::size_t& end : writeEnds_) end -= lost;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = !buffer_.empty();
  failAsPrinter(operation, target_, error);
}

void DevicePrinter::finish() {
  finishing_ = true;
  flush();
  if (isCommand() && run_) onRun([&] { run_->finish(); });
  close();
}

void DevicePrinter::resume() {
  if (!isCommand()) {
    flush();
    if (finishing_) finish();
    return;
  }
  run_.reset();
  buffer_.clear();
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
  if (fd_ >= 0 && !failed_ && !buffer_.empty()) {
    // The program may be ending: a device that does not take the bytes at
    // once does not hold it up.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    std::size_t done = 0;
    writeToDevice(buffer_, done);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  run_.reset();
  kept_.clear();
  clearBuffer();
  taken_ = false;
  failed_ = false;
  finishing_ = false;
}

void DevicePrinter::clearBuffer() {
  buffer_.clear();
  writeEnds_.clear();
}

}  // namespace trevol
