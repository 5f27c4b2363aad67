#pragma once
// What every screen of the session works with: the console, the files, the
// printer port, the error handler and the run's settings, which the screens
// only read: the session alone sets them, through a reference of its own.

#include "core/failure_handler.h"
#include "core/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/printer.h"

namespace trevol {

// Flushes and closes every open file and releases the printer: before a
// screen that opens its files afresh, when a failure is reported and at the
// end of the run.
inline void closeFilesAndPrinter(FileSystem& files, PrinterPort& printer) {
  files.closeAll();
  printer.close();
}

struct SessionContext {
  Console& console;
  FileSystem& files;
  PrinterPort& printer;
  FailureHandler& errors;
  const RunSettings& settings;

  void closeAll() const { closeFilesAndPrinter(files, printer); }
};

}  // namespace trevol
