#include "core/printer_refusal.h"

namespace trevol {
namespace {

bool sameFile(const FileStatus& a, const FileStatus& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace

std::optional<std::string> runFileThatIs(const FileSystem& files, const RunSettings& settings,
                                         const FileStatus& printer) {
  if (std::optional<std::string> open = files.openFileThatIs(printer)) return open;
  for (const std::string* path :
       {&settings.individualFile, &settings.familyFile, &settings.nameFile, &settings.indexFile}) {
    if (path->empty()) continue;
    try {
      std::optional<FileStatus> status = files.status(*path, FileSystem::Links::Follow);
      if (status && sameFile(*status, printer)) return *path;
    } catch (const Failure&) {
      // A directory that is not there holds none of the run's files.
    }
  }
  return std::nullopt;
}

}  // namespace trevol
