#pragma once
// What every screen of the program works with, for tests: a temporary PAF
// directory, the scripted console, the files, a captured printer, the run's
// settings and the one error handler, tied together in the context the
// screens take. A test fixture derives from it; a test of its own may hold
// one.

#include "core/context.h"
#include "core/settings.h"
#include "platform/disk.h"
#include "platform/file_system.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/memory_disk.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace trevol::testing {

class SessionFixture {
 public:
  // The files on the real disk, in the temporary directory.
  SessionFixture() = default;
  // The files on a disk of the test's own (an in-memory disk).
  explicit SessionFixture(Disk& disk) : files_(disk) {}
  SessionFixture(const SessionFixture&) = delete;
  SessionFixture& operator=(const SessionFixture&) = delete;

  // Sets the settings as the session does for the temporary directory: the
  // PAF files in it, and its index file.
  void useTempDirAsPafDirectory() {
    settings_.usePafDirectory(dir_.withSeparator());
    settings_.indexFile = dir_.file("trevol.idx");
  }

  TempDir dir_;
  ScriptedConsole console_;
  FileSystem files_;
  CapturedPrinter printer_;
  RunSettings settings_;
  ErrorHandler errors_{console_.console(), files_, printer_, settings_};
  SessionContext context_{console_.console(), files_, printer_, errors_, settings_};
};

// The in-memory disk, made before the session's files that work on it.
struct OnMemoryDisk {
  MemoryDisk disk;
};

// A session whose files lie on an in-memory disk, `disk`.
struct MemoryDiskSession : OnMemoryDisk, SessionFixture {
  MemoryDiskSession() : SessionFixture(disk) {}
};

}  // namespace trevol::testing
