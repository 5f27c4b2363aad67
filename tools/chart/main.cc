// trevol-chart DIR KIND ...: the program's charts and the pedigree collapse
// count, from the command line.

#ifdef TREVOL_CHART_PDF
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#endif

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
  int status = trevol::chart_command::runChartCommand(arguments, std::cout, std::cerr);
#ifdef TREVOL_CHART_PDF
  // Cairo and fontconfig keep caches for the life of the process; they are
  // given back so that leak checkers see a clean end.
  cairo_debug_reset_static_data();
  FcFini();
#endif
  return status;
}
