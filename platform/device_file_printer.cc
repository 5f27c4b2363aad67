#include "platform/device_file_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/failure.h"

namespace trevol {

namespace {

// A page of the widest chart, and more: the bytes handed on in one write.
constexpr std::size_t kBufferBytes = 64 * 1024;

constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// A file named as the printer is created when missing, so that the bytes
// can be collected in it; a device is not: a printer that is not attached
// must be reported as not on line, not replaced by a plain file in /dev.
bool mayCreate(const std::string& path) { return path.rfind("/dev/", 0) != 0; }

[[noreturn]] void failAsPrinter(const std::string& operation, const std::string& path, int error) {
  fail(error_code::kPrinterDeviceFault, FailureDetail::ofError(operation, path, error));
}

}  // namespace

void DeviceFilePrinter::open() {
  if (fd_ >= 0) return;
  bool created = openDescriptor();
  if (fd_ < 0) failAsPrinter("open the printer", path_, errno);
  refuseProgramFile(created);
  // Opened; from now on the device is waited for as it takes the bytes.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

bool DeviceFilePrinter::openDescriptor() {
  fd_ = ::open(path_.c_str(), kOpenFlags);
  if (fd_ >= 0 || errno != ENOENT || !mayCreate(path_)) return false;
  fd_ = ::open(path_.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0644);
  if (fd_ >= 0) return true;
  // A link whose target is missing (its target is made, as the name says),
  // or a file another program made meanwhile (appended to).
  if (errno == EEXIST) fd_ = ::open(path_.c_str(), kOpenFlags | O_CREAT, 0644);
  return false;
}

void DeviceFilePrinter::refuseProgramFile(bool created) {
  if (!refuse_) return;
  FileStatus status;
  std::optional<std::string> refused;
  if (posixDisk().fstat(fd_, status) == 0) refused = refuse_(path_, status);
  if (!refused) return;
  ::close(fd_);
  fd_ = -1;
  if (created) ::unlink(path_.c_str());
  fail(error_code::kPrinterDeviceFault, FailureDetail::ofReason("open the printer", path_, *refused));
}

void DeviceFilePrinter::write(std::string_view bytes) {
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
    failAsPrinter("write to the printer", path_, error);
  }
  taken_ = true;
}

int DeviceFilePrinter::writeToDevice(std::string_view bytes, std::size_t& done) {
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

void DeviceFilePrinter::flush() {
  if (buffer_.empty()) return;
  try {
    open();
  } catch (const Failure&) {
    loseFailedWrite(0);
    throw;
  }
  std::size_t done = 0;
  int error = writeToDevice(buffer_, done);
  if (error == 0) {
    clearBuffer();
    failed_ = false;
    return;
  }
  loseFailedWrite(done);
  ::close(fd_);
  fd_ = -1;
  failAsPrinter("write to the printer", path_, error);
}

void DeviceFilePrinter::loseFailedWrite(std::size_t done) {
  auto failedIn = std::upper_bound(writeEnds_.begin(), writeEnds_.end(), done);
  std::size_t lost = *failedIn;
  buffer_.erase(0, lost);
  writeEnds_.erase(writeEnds_.begin(), failedIn + 1);
  for (std::size_t& end : writeEnds_) end -= lost;
  // Those behind it wait for Retry.
  failed_ = !buffer_.empty();
}

void DeviceFilePrinter::finish() {
  finishing_ = true;
  flush();
  close();
}

void DeviceFilePrinter::resume() {
  flush();
  if (finishing_) finish();
}

void DeviceFilePrinter::close() {
  if (fd_ >= 0 && !failed_ && !buffer_.empty()) {
    // The program may be ending: a device that does not take the bytes at
    // once does not hold it up.
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    std::size_t done = 0;
    writeToDevice(buffer_, done);
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  clearBuffer();
  taken_ = false;
  failed_ = false;
  finishing_ = false;
}

void DeviceFilePrinter::clearBuffer() {
  buffer_.clear();
  writeEnds_.clear();
}

}  // namespace trevol
