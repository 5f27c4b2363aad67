#pragma once
// The front door's pointer to the import: a genealogist who types the path
// of a GEDCOM file, or of a directory that holds GEDCOM files and no PAF
// files, is told how to make a PAF database of it.

#include <optional>
#include <string>

#include "platform/file_system.h"

namespace trevol {

// The row that says so, in the screen's characters and at most `width`
// of them: "GEDCOM, not PAF: trevol-import FILE DIR", the command that makes
// a PAF database in DIR, with the file's path (cut at its start to fit)
// for FILE. Nothing when the directory typed (with the separator the
// session appended) is neither, or cannot be looked at.
std::optional<std::string> importHint(const FileSystem& files, const std::string& typedDirectory, std::size_t width);

}  // namespace trevol
