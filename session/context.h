#pragma once
// What every screen of the session works with: the console, the files, the
// printer port, the error handler and the run's settings.

#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "session/settings.h"

namespace trevol {

class ErrorHandler;

struct SessionContext {
  Console& console;
  FileSystem& files;
  PrinterPort& printer;
  ErrorHandler& errors;
  RunSettings& settings;
};

}  // namespace trevol
