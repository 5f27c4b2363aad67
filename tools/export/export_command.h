#pragma once
// The trevol-export command: arguments in, GEDCOM and report out, exit
// status back.

#include <ostream>
#include <string>
#include <vector>

namespace trevol::gedcom_export {

inline constexpr int kExported = 0;
inline constexpr int kNotExported = 1;
inline constexpr int kUsageError = 2;

// Runs the command with its arguments (without the program name). The
// GEDCOM goes to the file of -o, or else to `out`, which is refused when it
// is a terminal; notices and the summary go to `err`. 0 when the GEDCOM
// was written, 1 when the export failed or was refused, 2 for arguments it
// does not understand.
int runExportCommand(const std::vector<std::string>& arguments, std::ostream& out, bool outIsTerminal,
                     std::ostream& err);

}  // namespace trevol::gedcom_export
