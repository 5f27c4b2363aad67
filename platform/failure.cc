#include "platform/failure.h"

#include <cerrno>
#include <ostream>

namespace trevol {

Failure::Failure(ErrorCode code, StepNumber step)
    : std::runtime_error("failure " + std::to_string(code.value) + " in step " +
                         std::to_string(step.value)),
      code_(code),
      step_(step) {}

std::ostream& operator<<(std::ostream& out, ErrorCode code) { return out << "code " << code.value; }

std::ostream& operator<<(std::ostream& out, StepNumber step) { return out << "step " << step.value; }

void fail(ErrorCode code, StepNumber step) { throw Failure(code, step); }

ErrorCode errorCodeForErrno(int error) {
  using namespace error_code;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case EIO:
      return kDeviceIoError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case EBADF:
      return kBadFileNumber;
    case EISDIR:
    case ELOOP:
      return kPathAccessError;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case EBUSY:
    case ETXTBSY:
      return kFileAlreadyOpen;
    default:
      return kDeviceIoError;
  }
}

void failWithErrno(StepNumber step) { fail(errorCodeForErrno(errno), step); }

}  // namespace trevol
