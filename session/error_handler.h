#pragma once
// The one error handler of the program. Failures reach it either at the
// session's top (the session passes every Failure that ends a step), or in
// place where a printer line was sent, so that Retry goes on with the next
// line.

#include "core/failure_handler.h"
#include "core/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/printer.h"

namespace trevol {

class ErrorHandler final : public FailureHandler {
 public:
  ErrorHandler(Console& console, FileSystem& files, PrinterPort& printer, const RunSettings& settings)
      : console_(console), files_(files), printer_(printer), settings_(settings) {}

  // Reports the failure and returns the user's answer: Resume after Retry
  // on a printer device fault; Abort when the user chooses Abort. Retry
  // after any other failure reports that there is no failure to retry and
  // asks again.
  HandlerOutcome handle(const Failure& failure) override;
  void reportDirectoryNotFound(const Failure& failure) override;
  void sendToPrinter(const std::function<void()>& send) override;

 private:
  void handOnPrinterBytes();
  void recoverFromPrinterFault(const Failure& fault);
  void printDiagnosticLine(const Failure& failure);
  void reportPathNotFound(const FailureDetail& detail);
  void printWhatFailed(const FailureDetail& detail);
  // The Abort or Retry choice.
  bool userChoosesAbort();

  Console& console_;
  FileSystem& files_;
  PrinterPort& printer_;
  const RunSettings& settings_;
};

}  // namespace trevol
