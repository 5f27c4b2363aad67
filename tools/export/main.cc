// trevol-export DIR [-o FILE.ged]: writes a PAF 2 database as GEDCOM.

#include <unistd.h>

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "tools/export/export_command.h"
#include "tools/export/output_file.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  trevol::gedcom_export::DescriptorBuffer standardOutput(STDOUT_FILENO);
  std::ostream out(&standardOutput);
  int status = trevol::gedcom_export::runExportCommand(arguments, out, ::isatty(STDOUT_FILENO) == 1, std::cerr);
  // DescriptorBuffer has no destructor that writes, so without this flush the text it still holds
  // would be lost when main ends.
  out.flush();
  return status;
}
