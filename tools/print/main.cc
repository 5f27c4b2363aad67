// trevol-print: the printer bytes of a chart, as PDF pages.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>

#include "tools/print/print_command.h"

int main(int argc, char** argv) {
  int status = trevol::print::runPrintCommand(argc, argv, stdin, stdout, stderr);
  // Cairo and fontconfig keep caches for the life of the process; they are
  // given back so that leak checkers see a clean end.
  cairo_debug_reset_static_data();
  FcFini();
  return status;
}
