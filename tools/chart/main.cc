// trevol-chart DIR KIND ...: the program's charts and the pedigree collapse
// count, from the command line.

#ifdef TREVOL_CHART_PDF
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#endif

#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/printer_command.h"
#include "platform/signals.h"
#include "tools/chart/chart_command.h"

int main(int argc, char** argv) {
  // An ending signal removes the temporary outputs and the work directory
  // with the index built there, and ends a printer command it started; a
  // write past the file-size limit (ulimit -f) or to a reader that has gone
  // fails and is reported, instead of ending the command unseen.
  trevol::addSignalHook(trevol::killPrinterCommandNow);
  trevol::endCompanionOnSignals();
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  int status = trevol::chart_command::runChartCommand(arguments, std::cout, std::cerr, ::isatty(STDOUT_FILENO) == 1);
#ifdef TREVOL_CHART_PDF
  // Cairo and fontconfig keep caches for the life of the process; they are
  // given back so that leak checkers see a clean end.
  cairo_debug_reset_static_data();
  FcFini();
#endif
  return status;
}
