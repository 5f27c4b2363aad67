#pragma once
// Building the expected bytes of chart files and printer streams in tests:
// lines ending in CR LF, and runs of blanks counted out.

#include <string>
#include <vector>

namespace trevol::testing {

inline std::string spaces(std::size_t n) { return std::string(n, ' '); }

// The lines, each ended with CR LF, as the program writes files and the
// printer.
inline std::string lines(const std::vector<std::string>& all) {
  std::string bytes;
  for (const std::string& line : all) bytes += line + "\r\n";
  return bytes;
}

}  // namespace trevol::testing
