#pragma once
// The whole program run in a pseudo-terminal, as a user runs it.

#include <string>

#include "bench/harness.h"

namespace trevol::bench {

// A session typed ahead as one script: every character is one key, CR the
// Enter key.
struct SessionScript {
  const char* what;
  std::string keys;
};

// Empties the directory of what an earlier run wrote, so that every run
// writes the same file names; the index is kept when the script uses it.
void removeOutputOf(const std::string& directory, bool keepIndex);

// Runs the program of programDirectory() in a pseudo-terminal of 80 x 25:
// the keys are typed ahead at once, and the program's output is read as
// fast as it comes, as a terminal emulator does. The time runs from the
// start of the program to its end, and the peak memory reported is the
// program's own. `printer` is the program's TREVOL_PRINTER.
Measurement terminalRun(const std::string& directory, const SessionScript& script, bool keepIndex,
                        const std::string& printer = "/dev/null");

}  // namespace trevol::bench
