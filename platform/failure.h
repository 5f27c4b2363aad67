#pragma once
// The one way failures travel: a Failure carries the error code and the step
// number to the one error handler of the session. Nothing returns failure
// codes.

#include <iosfwd>
#include <stdexcept>
#include <string>

namespace trevol {

// The code and the step number a failure reports are two types of their
// own, so that one cannot be passed where the other belongs.
struct ErrorCode {
  int value;
  friend bool operator==(ErrorCode, ErrorCode) = default;
};

struct StepNumber {
  int value;
  friend bool operator==(StepNumber, StepNumber) = default;
};

// As the diagnostic line shows them, for test messages.
std::ostream& operator<<(std::ostream& out, ErrorCode code);
std::ostream& operator<<(std::ostream& out, StepNumber step);

// The error codes the diagnostic line shows.
namespace error_code {
inline constexpr ErrorCode kRetryWithoutFailure{20};
inline constexpr ErrorCode kPrinterTimeOut{24};
inline constexpr ErrorCode kPrinterDeviceFault{25};
inline constexpr ErrorCode kPrinterOutOfPaper{27};
inline constexpr ErrorCode kBadFileNumber{52};
inline constexpr ErrorCode kFileNotFound{53};
inline constexpr ErrorCode kFileAlreadyOpen{55};
inline constexpr ErrorCode kDeviceIoError{57};
inline constexpr ErrorCode kDiskFull{61};
inline constexpr ErrorCode kBadRecordNumber{63};
inline constexpr ErrorCode kBadFileName{64};
inline constexpr ErrorCode kTooManyFiles{67};
inline constexpr ErrorCode kDeviceUnavailable{68};
inline constexpr ErrorCode kPermissionDenied{70};
inline constexpr ErrorCode kDiskNotReady{71};
inline constexpr ErrorCode kDiskMediaError{72};
inline constexpr ErrorCode kPathAccessError{75};
inline constexpr ErrorCode kPathNotFound{76};
}  // namespace error_code

// What failed, in plain words, for the line the error handler adds under
// its message: the operation, the file and the reason, the system's own
// (strerror) when it gave an error number.
struct FailureDetail {
  std::string operation;  // a verb: "open", "write", "lock the directory"
  std::string path;
  int error = 0;  // the errno, 0 when `reason` says why
  std::string reason;
  // A further line of the failed party's own words (what a printer
  // command last wrote to its standard error); empty when there is none.
  std::string note;
  // Which end of the path gives way when the line is too long: a file is
  // named by the end of its path, a printer command by its start.
  enum class Cut { Start, End };
  Cut cut = Cut::Start;

  static FailureDetail ofError(std::string operation, std::string path, int error);
  static FailureDetail ofReason(std::string operation, std::string path, std::string reason);

  bool empty() const { return operation.empty() && path.empty() && error == 0 && reason.empty(); }
  // "Could not write /paf/DESDAT00.DAT: No space left on device", with the
  // path cut (see `cut`) so that the line fits `width` columns.
  std::string text(std::size_t width = std::string::npos) const;
};

class Failure : public std::runtime_error {
 public:
  Failure(ErrorCode code, StepNumber step, FailureDetail detail = {});
  ErrorCode code() const { return code_; }
  StepNumber step() const { return step_; }
  const FailureDetail& detail() const { return detail_; }

 private:
  ErrorCode code_;
  StepNumber step_;
  FailureDetail detail_;
};

// The step under which failures are reported while it is in force: each
// screen or chart step says once which step it is, and every Failure the
// platform's file, disk and printer calls raise inside takes that number.
// Scopes nest: the inner step holds until it ends, and the outer one is in
// force again after it, also when a failure passes through. Outside every
// scope the step is 0, which no step of the program reports; a scope of
// step 0 keeps the step in force (a reader given no step of its own).
// Inline: a chart enters a scope for every record it reads.
namespace step_scope_detail {
// One thread runs the program; the tests' threads each have their own.
inline thread_local StepNumber current{0};
}  // namespace step_scope_detail

class StepScope {
 public:
  explicit StepScope(StepNumber step) : outer_(step_scope_detail::current) {
    if (step.value != 0) step_scope_detail::current = step;
  }
  ~StepScope() { step_scope_detail::current = outer_; }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  StepNumber outer_;
};

// The step of the innermost scope in force.
inline StepNumber currentStep() { return step_scope_detail::current; }

// Fails in the current step.
[[noreturn]] void fail(ErrorCode code, FailureDetail detail = {});

// The error code for a system error number; the one place where the
// system's errors are mapped.
ErrorCode errorCodeForErrno(int error);

// Throws the Failure for the current errno in the current step, saying
// which operation on which file failed.
[[noreturn]] void failWithErrno(std::string operation = {}, std::string path = {});
// The same for an error number saved before other calls could change it.
[[noreturn]] void failWithError(int error, std::string operation, std::string path);

}  // namespace trevol
