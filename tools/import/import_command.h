#pragma once
// The trevol-import command: arguments in, report out, exit status back.

#include <ostream>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace trevol::gedcom {

// Runs the command with its arguments (without the program name): 0 when
// the database was written, 1 when the import failed or was refused, 2
// for arguments it does not understand.
int runImportCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The same, with the target directory on `disk` (tests make its calls
// fail).
int runImportCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, Disk& disk);

}  // namespace trevol::gedcom
