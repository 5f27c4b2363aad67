#pragma once
// Numbered names of the program's output files, so that no earlier output
// is overwritten.

#include <string>
#include <string_view>

#include "platform/files.h"

namespace trevol {

// The first free name for the stem in the PAF directory: the directory,
// the stem, the counter with at least two digits, ".DAT". A file is free
// when it is missing or empty; when this returns, a file of that name
// exists and is empty.
std::string pickOutputFileName(FileSystem& files, const std::string& pafDirectory,
                               std::string_view stem, StepNumber step);

}  // namespace trevol
