#pragma once
// How the program matches file names: the same name but for the case of
// its letters names the same file, as on the DOS disks that PAF databases
// come from ("INDIV2.DAT" is indiv2.dat). Only the letters A to Z and a to
// z are folded; every other byte is compared as it is.

#include <string_view>

namespace trevol {

bool sameNameInAnyCase(std::string_view one, std::string_view other);

}  // namespace trevol
