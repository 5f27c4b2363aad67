// trevol-chart DIR KIND ...: the program's charts and the pedigree collapse
// count, from the command line.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/chart/chart_command.h"

int main(int argc, char** argv) {
  // A write past the file-size limit (ulimit -f) or to a reader that has
  // gone fails and is reported, instead of ending the command unseen.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return trevol::chart_command::runChartCommand(arguments, std::cout, std::cerr);
}
