#pragma once
// The files of the run that the printer must never be, so that printer
// bytes never go into the database or into a file a chart writes.

#include <optional>
#include <string>

#include "core/settings.h"
#include "platform/disk.h"
#include "platform/file_system.h"

namespace trevol {

// The PAF files and the index of the run's directory, and every file the
// run holds open (a chart's file, its RIN list or focus file): the name of
// the one that `printer` is, or nothing. A printer named `printerPath` in
// the PAF directory by a PAF file's or the index's name in other capitals
// is that file too, as the run finds its files whatever their case: the
// printer's bytes would be read as the database or the index.
std::optional<std::string> runFileThatIs(const FileSystem& files, const RunSettings& settings,
                                         const std::string& printerPath, const FileStatus& printer);

// Why the printer is refused, naming the file by its own name: the
// database's file (a PAF file, the index) or the chart's (its chart file,
// RIN list or focus file); nothing for a printer that may be used.
std::optional<std::string> printerRefusalReason(const FileSystem& files, const RunSettings& settings,
                                                const std::string& printerPath, const FileStatus& printer);

}  // namespace trevol
