#pragma once
// How the companions refuse a PAF directory named on their command line
// that is something else, such as a GEDCOM file given in its place: in the
// same words from each of them.

#include <string>

namespace trevol {

// "royal.ged is not a directory": the name as the user typed it.
inline std::string notADirectory(const std::string& typed) { return typed + " is not a directory"; }

}  // namespace trevol
