#pragma once
// The one error handler of the program. Failures reach it either at the
// session's top (the session passes every Failure that ends a step), or in
// place where a printer line was sent, so that Retry goes on with the next
// line.

#include <functional>

#include "platform/console.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "session/settings.h"
#include "session/steps.h"

namespace trevol {

class ErrorHandler {
 public:
  ErrorHandler(Console& console, FileSystem& files, PrinterPort& printer, const RunSettings& settings)
      : console_(console), files_(files), printer_(printer), settings_(settings) {}

  // Reports the failure and leaves in one of the handler's ways: returns
  // Step::DataNotFoundKeys after a failed data-file check; returns (with the
  // failure no longer pending) after Retry on a printer device fault;
  // otherwise throws ProgramExit when the user chooses Abort.
  Step handle(const Failure& failure);

  // Runs an operation that sends to the printer; a printer device fault is
  // handled in place, so that after Retry the caller goes on with its next
  // line. Every other failure passes on.
  void sendToPrinter(const std::function<void()>& send);

 private:
  void printDiagnosticLine(const Failure& failure);
  void closeAllFiles();
  void reportPathNotFound();
  // The Abort or Retry choice: returns for Retry, ends the program for Abort.
  void abortOrRetry();

  Console& console_;
  FileSystem& files_;
  PrinterPort& printer_;
  const RunSettings& settings_;
};

}  // namespace trevol
