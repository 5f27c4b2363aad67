#pragma once
// The one way failures travel: a Failure carries the error code and the step
// number to the one error handler of the session. Nothing returns failure
// codes.

#include <stdexcept>
#include <string>

namespace trevol {

// The error codes the diagnostic line shows.
namespace error_code {
inline constexpr int kRetryWithoutFailure = 20;
inline constexpr int kPrinterTimeOut = 24;
inline constexpr int kPrinterDeviceFault = 25;
inline constexpr int kPrinterOutOfPaper = 27;
inline constexpr int kBadFileNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace error_code

class Failure : public std::runtime_error {
 public:
  Failure(int code, int step);
  int code() const { return code_; }
  int step() const { return step_; }

 private:
  int code_;
  int step_;
};

[[noreturn]] void fail(int code, int step);

// The error code for a system error number; the one place where the
// system's errors are mapped.
int errorCodeForErrno(int error);

// Throws the Failure for the current errno.
[[noreturn]] void failWithErrno(int step);

}  // namespace trevol
