#include "platform/failure.h"

#include <cerrno>

namespace trevol {

Failure::Failure(int code, int step)
    : std::runtime_error("failure " + std::to_string(code) + " in step " + std::to_string(step)),
      code_(code),
      step_(step) {}

void fail(int code, int step) { throw Failure(code, step); }

int errorCodeForErrno(int error) {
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

void failWithErrno(int step) { fail(errorCodeForErrno(errno), step); }

}  // namespace trevol
