/*
 * Builds failures and the line that says what went wrong. An errno passes through failWithError(),
 * which maps it to an ErrorCode and wraps it in a FailureDetail, to fail(), which reads the step
 * in force and throws. The what() of a Failure holds the line uncut; a caller that needs it to fit
 * a width asks its detail for text(width).
 */
#include "platform/failure.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace trevol {

namespace {

std::string whatOf(ErrorCode code, StepNumber step, const FailureDetail& detail) {
  std::string what = "failure " + std::to_string(code.value) + " in step " + std::to_string(step.value);
  if (!detail.empty()) what += ": " + detail.text();
  return what;
}

constexpr std::string_view kCutMark = "...";

}  // namespace

FailureDetail FailureDetail::ofError(std::string operation, std::string path, int error) {
  FailureDetail detail;
  detail.operation = std::move(operation);
  detail.path = std::move(path);
  detail.error = error;
  return detail;
}

FailureDetail FailureDetail::ofReason(std::string operation, std::string path, std::string reason) {
  FailureDetail detail;
  detail.operation = std::move(operation);
  detail.path = std::move(path);
  detail.reason = std::move(reason);
  return detail;
}

// The reason is what the reader needs most: the path gives way first, to
// its cut mark, then the operation.
std::string FailureDetail::text(std::size_t width) const {
  std::string why = error != 0 ? std::string(std::strerror(error)) : reason;
  if (operation.empty() && path.empty()) return why.substr(0, width);
  std::string head = "Could not " + operation + " ";
  std::string tail = why.empty() ? std::string() : ": " + why;
  std::size_t fixed = head.size() + tail.size();
  if (width == std::string::npos || fixed + path.size() <= width) return head + path + tail;
  // The path was too long to fit, so room is smaller than its size and neither substr can run out
  // of range. At width 48, "Could not open " (15) and ": Permission denied" (19) make fixed 34;
  // less 3 for the mark, 11 bytes remain, enough for "/trevol.idx".
  if (fixed + kCutMark.size() <= width) {
    std::size_t room = width - fixed - kCutMark.size();
    std::string shown = cut == Cut::Start ? std::string(kCutMark) + path.substr(path.size() - room)
                                          : path.substr(0, room) + std::string(kCutMark);
    return head + shown + tail;
  }
  // Here the path is dropped altogether and the head is cut. At width 30 a tail of 19 and the mark
  // leave 8 bytes: "Could no...: Permission denied".
  if (tail.size() + kCutMark.size() <= width) {
    return head.substr(0, width - tail.size() - kCutMark.size()) + std::string(kCutMark) + tail;
  }
  return why.substr(0, width);
}

// The base class is initialized before the members, so whatOf() reads the detail before it is
// moved into detail_.
Failure::Failure(ErrorCode code, StepNumber step, FailureDetail detail)
    : std::runtime_error(whatOf(code, step, detail)), code_(code), step_(step), detail_(std::move(detail)) {}

std::ostream& operator<<(std::ostream& out, ErrorCode code) { return out << "code " << code.value; }

std::ostream& operator<<(std::ostream& out, StepNumber step) { return out << "step " << step.value; }

void fail(ErrorCode code, FailureDetail detail) { throw Failure(code, currentStep(), std::move(detail)); }

ErrorCode errorCodeForErrno(int error) {
  using namespace error_code;
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case EIO: return kDeviceIoError;
    case EMFILE:
    case ENFILE: return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return kBadFileName;
    case EBADF: return kBadFileNumber;
    case EISDIR:
    case ELOOP: return kPathAccessError;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
    case EBUSY:
    case ETXTBSY: return kFileAlreadyOpen;
    // An errno without a case of its own is reported like EIO, so every number yields a code.
    default: return kDeviceIoError;
  }
}

void failWithErrno(std::string operation, std::string path) {
  failWithError(errno, std::move(operation), std::move(path));
}

void failWithError(int error, std::string operation, std::string path) {
  fail(errorCodeForErrno(error), FailureDetail::ofError(std::move(operation), std::move(path), error));
}

}  // namespace trevol
