// trevol-import FILE.ged DIR: makes a PAF 2 database from a GEDCOM file.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "tools/import/import_command.h"

int main(int argc, char** argv) {
  // A write beyond the file size limit (ulimit -f) fails with EFBIG and is
  // reported like any failed write, the old database left in place, instead
  // of the signal ending the program with its temporary files left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return trevol::gedcom::runImportCommand(arguments, std::cout, std::cerr);
}
