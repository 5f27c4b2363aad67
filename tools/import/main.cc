// trevol-import FILE.ged DIR: makes a PAF 2 database from a GEDCOM file.

#include <iostream>
#include <string>
#include <vector>

#include "tools/import/import_command.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return trevol::gedcom::runImportCommand(arguments, std::cout, std::cerr);
}
