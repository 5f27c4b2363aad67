#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/failure.h"

namespace trevol {

namespace {

// A file named as the printer is created when missing, so that the bytes
// can be collected in it; a device is not: a printer that is not attached
// must be reported as not on line, not replaced by a plain file in /dev.
int createFlagFor(const std::string& target) { return target.rfind("/dev/", 0) == 0 ? 0 : O_CREAT; }

}  // namespace

DevicePrinter::DevicePrinter(std::string target) : target_(std::move(target)) {}

DevicePrinter::~DevicePrinter() { close(); }

std::string DevicePrinter::targetFromEnvironment() {
  const char* value = std::getenv(kPrinterVariable);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(kDefaultPrinterDevice);
}

void DevicePrinter::open(StepNumber step) {
  if (fd_ >= 0) return;
  if (!target_.empty() && target_.front() == '|') {
    openPipe(step);
    return;
  }
  fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | createFlagFor(target_), 0644);
  if (fd_ < 0) fail(error_code::kPrinterDeviceFault, step);
}

// The command is the user's own setting, run by the shell as typed there.
void DevicePrinter::openPipe(StepNumber step) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) fail(error_code::kPrinterDeviceFault, step);
  pid_t child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    fail(error_code::kPrinterDeviceFault, step);
  }
  if (child == 0) {
    // The program ignores SIGPIPE; the command gets the usual behaviour.
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(ends[0], STDIN_FILENO);
    int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      ::dup2(devnull, STDOUT_FILENO);
      ::dup2(devnull, STDERR_FILENO);
    }
    std::string command = target_.substr(1);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[0]);
  fd_ = ends[1];
  child_ = child;
}

void DevicePrinter::write(std::string_view bytes, StepNumber step) {
  open(step);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t done = ::write(fd_, data, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      close();
      fail(error_code::kPrinterDeviceFault, step);
    }
    data += done;
    left -= static_cast<std::size_t>(done);
  }
}

void DevicePrinter::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ > 0) {
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  child_ = -1;
}

}  // namespace trevol
