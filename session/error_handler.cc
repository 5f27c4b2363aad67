#include "session/error_handler.h"

#include "session/numbers.h"
#include "session/program_exit.h"

namespace trevol {
namespace {

constexpr int kPrintZoneWidth = 14;

}  // namespace

Step ErrorHandler::handle(const Failure& failure) {
  Failure current = failure;
  for (;;) {
    printDiagnosticLine(current);
    if (current.step() == step_number::kDataFileCheck) {
      closeAllFiles();
      reportPathNotFound();
      return Step::DataNotFoundKeys;
    }
    bool printerFault = current.code() == error_code::kPrinterDeviceFault;
    console_.printAt(1, printerFault ? "Device I/O error.  Printer not on line or out of paper."
                                     : "Unknown Error Encountered.  Program Terminating.");
    console_.endLine();
    abortOrRetry();
    if (printerFault) return Step::MainMenu;  // the caller resumes; the value is not used
    current = Failure(error_code::kRetryWithoutFailure, step_number::kRetry);
  }
}

void ErrorHandler::sendToPrinter(const std::function<void()>& send) {
  try {
    send();
  } catch (const Failure& failure) {
    if (failure.code() != error_code::kPrinterDeviceFault) throw;
    handle(failure);
  }
}

void ErrorHandler::printDiagnosticLine(const Failure& failure) {
  console_.print(printedNumber(failure.step()));
  int column = console_.column();
  int nextZone = ((column - 1) / kPrintZoneWidth + 1) * kPrintZoneWidth + 1;
  if (nextZone > kScreenColumns) {
    console_.endLine();
  } else {
    console_.moveToColumn(nextZone);
  }
  console_.print(printedNumber(failure.code()));
  console_.endLine();
}

void ErrorHandler::closeAllFiles() {
  files_.closeAll();
  printer_.close();
}

void ErrorHandler::reportPathNotFound() {
  console_.endLine();
  console_.printAt(15, "Path ");
  console_.printBright(settings_.pafDirectory);
  console_.print(" not found");
  console_.endLine();
  console_.endLine();
  console_.printAt(15, "Press <");
  console_.printBright("R");
  console_.print(">e-enter or <");
  console_.printBright("Q");
  console_.print(">uit");
  console_.endLine();
}

void ErrorHandler::abortOrRetry() {
  console_.endLine();
  console_.printAt(1, "Enter <");
  console_.printBright("A");
  console_.print(">bort, or <");
  console_.printBright("R");
  console_.print(">etry ");
  console_.endLine();
  if (console_.waitForChoice("AR") == 'A') {
    closeAllFiles();
    throw ProgramExit{0, ProgramExit::Screen::Keep};
  }
}

}  // namespace trevol
