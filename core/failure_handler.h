#pragma once
// What the screens need of the one error handler. The handler itself
// belongs to the session; the screens below it see only this.

#include <functional>

#include "platform/failure.h"

namespace trevol {

// Where the session goes after the handler has reported a failure.
enum class HandlerOutcome {
  Resume,  // Retry after a printer fault
  Abort,   // the user ended the program
};

class FailureHandler {
 public:
  // Reports the failure and waits for the user's answer.
  virtual HandlerOutcome handle(const Failure& failure) = 0;

  // Reports a failure of the data-file check as a PAF directory that was
  // not found: the diagnostic line and the path, with every file and the
  // printer closed. The data-not-found screen's key wait follows.
  virtual void reportDirectoryNotFound(const Failure& failure) = 0;

  // Runs an operation that sends to the printer; a printer device fault is
  // handled in place, so that after Retry (the printer resumed as it can)
  // the caller goes on with its next line, and Abort ends the program
  // (ProgramExit). Every other failure passes on.
  virtual void sendToPrinter(const std::function<void()>& send) = 0;

 protected:
  ~FailureHandler() = default;
};

}  // namespace trevol
