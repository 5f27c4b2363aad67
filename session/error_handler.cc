#include "session/error_handler.h"

#include "core/context.h"
#include "core/numbers.h"
#include "core/reenter_or_quit.h"
#include "core/step_numbers.h"
#include "platform/key_decoder.h"
#include "platform/program_exit.h"

namespace trevol {
namespace {

constexpr int kPrintZoneWidth = 14;

// After Retry without a pending failure the user is told why the same
// report comes back.
const FailureDetail kNothingToRetry =
    FailureDetail::ofReason("", "", "Retry cannot mend a failure that is not the printer's: Abort ends the program");

}  // namespace

HandlerOutcome ErrorHandler::handle(const Failure& failure) {
  // What the open files hold buffered (a chart's RIN list, its chart file)
  // reaches the disk before the report, whatever the user answers.
  files_.flushAll();
  // So is what the printer holds buffered, unless the printer itself failed.
  if (failure.code() != error_code::kPrinterDeviceFault) handOnPrinterBytes();
  Failure current = failure;
  for (;;) {
    printDiagnosticLine(current);
    bool printerFault = current.code() == error_code::kPrinterDeviceFault;
    console_.printAt(1, printerFault ? "Device I/O error.  Printer not on line or out of paper."
                                     : "Unknown Error Encountered.  Program Terminating.");
    console_.endLine();
    printWhatFailed(current.detail());
    if (userChoosesAbort()) {
      closeFilesAndPrinter(files_, printer_);
      return HandlerOutcome::Abort;
    }
    if (printerFault) return HandlerOutcome::Resume;
    current = Failure(error_code::kRetryWithoutFailure, step_number::kRetry, kNothingToRetry);
  }
}

void ErrorHandler::handOnPrinterBytes() {
  try {
    printer_.flush();
  } catch (const Failure&) {
    // The failure being reported ends the chart; the printer's own would
    // show after it at the earliest.
  }
}

void ErrorHandler::reportDirectoryNotFound(const Failure& failure) {
  files_.flushAll();
  printDiagnosticLine(failure);
  closeFilesAndPrinter(files_, printer_);
  reportPathNotFound(failure.detail());
}

// Abort in the middle of a chart ends the program from where the printer
// line was sent. Retry lets the printer go on as it can (a printer command
// is given the chart's bytes once more), which may fail again.
void ErrorHandler::sendToPrinter(const std::function<void()>& send) {
  try {
    send();
  } catch (const Failure& failure) {
    if (failure.code() != error_code::kPrinterDeviceFault) throw;
    recoverFromPrinterFault(failure);
  }
}

void ErrorHandler::recoverFromPrinterFault(const Failure& fault) {
  Failure current = fault;
  for (;;) {
    if (handle(current) == HandlerOutcome::Abort) throw ProgramExit{0, ProgramExit::Screen::Keep};
    // The printer resumes in the step of the line that failed, the step
    // still in force.
    try {
      printer_.resume();
      return;
    } catch (const Failure& failure) {
      if (failure.code() != error_code::kPrinterDeviceFault) throw;
      current = failure;
    }
  }
}

void ErrorHandler::printDiagnosticLine(const Failure& failure) {
  console_.print(printedNumber(failure.step().value));
  int column = console_.column();
  int nextZone = ((column - 1) / kPrintZoneWidth + 1) * kPrintZoneWidth + 1;
  if (nextZone > kScreenColumns) {
    console_.endLine();
  } else {
    console_.moveToColumn(nextZone);
  }
  console_.print(printedNumber(failure.code().value));
  console_.endLine();
}

void ErrorHandler::reportPathNotFound(const FailureDetail& detail) {
  console_.endLine();
  console_.printAt(kPressReenterOrQuit.column, "Path ");
  console_.printBright(screenTextOfTyped(settings_.pafDirectory));
  console_.print(" not found");
  console_.endLine();
  printWhatFailed(detail);
  console_.endLine();
  showReenterOrQuit(console_, kPressReenterOrQuit);
}

// Rows of their own under the handler's message, cut to the screen: what
// failed, and the failed party's own last words when it left some. A line
// that filled the row would move the cursor on by itself, so one column
// stays free. Paths and commands are as typed (UTF-8) and shown as the
// screen shows a typed path, one code-page character each, "?" for one the
// code page lacks; control bytes of a name or a command's words are shown
// as "?", never sent to the terminal.
void ErrorHandler::printWhatFailed(const FailureDetail& detail) {
  const auto width = static_cast<std::size_t>(kScreenColumns - 1);
  auto printRow = [&](std::string text) {
    for (char& ch : text) {
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
    }
    console_.printAt(1, text);
    console_.endLine();
  };
  FailureDetail shown = detail;
  shown.operation = screenTextOfTyped(detail.operation);
  shown.path = screenTextOfTyped(detail.path);
  shown.reason = screenTextOfTyped(detail.reason);
  if (!shown.empty()) printRow(shown.text(width));
  if (!detail.note.empty()) printRow(screenTextOfTyped(detail.note).substr(0, width));
}

bool ErrorHandler::userChoosesAbort() {
  console_.endLine();
  console_.printMarkedAt(1, "Enter <{A}>bort, or <{R}>etry ");
  console_.endLine();
  return console_.waitForChoice("AR") == 'A';
}

}  // namespace trevol
