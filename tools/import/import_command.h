#pragma once
// The trevol-import command: arguments in, report out, exit status back.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tools/import/directory_files.h"

namespace trevol::gedcom {

// Runs the command with its arguments (without the program name): 0 when
// the database was written, 1 when the import failed or was refused, 2
// for arguments it does not understand.
int runImportCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

// The same, with the target directory's files opened by `open` (tests make
// its operations fail).
using DirectoryOpener = std::function<std::unique_ptr<DirectoryFiles>(const std::string& directory)>;
int runImportCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                     const DirectoryOpener& open);

}  // namespace trevol::gedcom
