// trevol-chart DIR KIND ...: the program's charts and the pedigree collapse
// count, from the command line.

#include <iostream>
#include <string>
#include <vector>

#include "tools/chart/chart_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return trevol::chart_command::runChartCommand(arguments, std::cout, std::cerr);
}
