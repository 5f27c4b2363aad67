#pragma once
// Whether a process runs, for tests that check that no command is left
// behind.

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace trevol::testing {

// A zombie (ended, not yet collected by its parent) no longer runs.
inline bool processRuns(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  char state = line[close + 2];
  return state != 'Z' && state != 'X';
}

// A signal is taken when the process next runs: it is gone soon after,
// not at once. Waits up to two seconds.
inline bool processEndsSoon(pid_t pid) {
  for (int i = 0; i < 200 && processRuns(pid); ++i) ::usleep(10000);
  return !processRuns(pid);
}

}  // namespace trevol::testing
