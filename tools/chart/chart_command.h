#pragma once
// trevol-chart: the program's charts, and the pedigree collapse count, made
// from the command line through the charts' own code, so that every byte
// is the one the screens write.

#include <ostream>
#include <string>
#include <vector>

namespace trevol::chart_command {

inline constexpr int kChartMade = 0;
inline constexpr int kChartFailed = 1;
inline constexpr int kUsageError = 2;

// `outIsTerminal`: whether standard output is a terminal, which takes no
// output of bytes that are no text.
int runChartCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    bool outIsTerminal = false);

}  // namespace trevol::chart_command
