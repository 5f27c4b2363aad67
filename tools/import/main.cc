// trevol-import FILE.ged DIR: makes a PAF 2 database from a GEDCOM file.

#include <iostream>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "tools/import/import_command.h"

int main(int argc, char** argv) {
  // A write beyond the file size limit (ulimit -f) fails with EFBIG and is
  // reported like any failed write, the old database left in place; an
  // ending signal removes the new files not yet named in the journal.
  trevol::endCompanionOnSignals();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return trevol::gedcom::runImportCommand(arguments, std::cout, std::cerr);
}
