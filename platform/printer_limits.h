#pragma once
// The bounds within which a printer command is watched and the chart's
// bytes are kept for it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace trevol {

struct PrinterCommandLimits {
  // How long a command may take no byte while bytes wait for it, and how
  // long it may take to end once its input is closed.
  std::chrono::milliseconds stall{30000};
  // How long a command that is given up (a chart not finished, the program
  // ending) may take to end after SIGTERM before it is killed.
  std::chrono::milliseconds grace{2000};
  // The chart's printer bytes are kept in memory up to this size for a
  // Retry, beyond it in a temporary file.
  std::size_t keptInMemory = 1024 * 1024;
  // and no more than this in all, so that a very large chart does not fill
  // the temporary directory; a chart beyond it cannot be sent again.
  std::uint64_t keptAtMost = std::uint64_t{512} * 1024 * 1024;
  // Where that file is made (the program gives its TMPDIR).
  std::string temporaryDirectory = "/tmp";
};

// Called about ten times a second while the program waits for a command,
// so that the program stays responsive to the user (an interrupt ends the
// program); it may throw to end the wait.
using WaitTick = std::function<void()>;

}  // namespace trevol
