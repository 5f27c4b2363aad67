#pragma once
// What every screen of the session works with: the console, the files, the
// printer port, the error handler and the run's settings.

#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "core/failure_handler.h"
#include "core/settings.h"

namespace trevol {

struct SessionContext {
  Console& console;
  FileSystem& files;
  PrinterPort& printer;
  FailureHandler& errors;
  RunSettings& settings;
};

}  // namespace trevol
