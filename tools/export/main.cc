// trevol-export DIR [-o FILE.ged]: writes a PAF 2 database as GEDCOM.

#include <unistd.h>

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/disk_output.h"
#include "platform/signals.h"
#include "tools/export/export_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // An ending signal removes the temporary file of the GEDCOM being
  // written; a write beyond the file size limit is reported.
  trevol::endCompanionOnSignals();
  trevol::DiskOutputBuffer standardOutput(trevol::posixDisk(), STDOUT_FILENO);
  std::ostream out(&standardOutput);
  int status = trevol::gedcom_export::runExportCommand(arguments, out, ::isatty(STDOUT_FILENO) == 1, std::cerr);
  out.flush();
  return status;
}
