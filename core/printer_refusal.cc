/*
 * Decides whether the file that would receive printer output is one the run depends on, and words
 * the reason for refusing it. Files are compared by device and inode, so a link or another
 * spelling of the path still leads to the same file. The open files are asked first, then the
 * database names in any case, and last the paths in the settings. The first match ends the search,
 * and no match gives nothing.
 */
#include "core/printer_refusal.h"

#include "platform/file_name_case.h"

namespace trevol {
namespace {

bool sameFile(const FileStatus& a, const FileStatus& b) { return a.device == b.device && a.inode == b.inode; }

std::optional<FileStatus> statusOrNothing(const FileSystem& files, const std::string& path) {
  try {
    return files.status(path, FileSystem::Links::Follow);
  } catch (const Failure&) {
    // A status that fails counts as no answer, so inPafDirectory then returns false instead of
    // passing the failure on.
    return std::nullopt;
  }
}

bool inPafDirectory(const FileSystem& files, const RunSettings& settings, const std::string& path) {
  if (settings.pafDirectory.empty()) return false;
  std::size_t slash = path.rfind('/');
  // The slash stays on, so that /x.prn gives / and not an empty name; a bare file name belongs to
  // the working directory.
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::optional<FileStatus> printerDirectory = statusOrNothing(files, directory);
  std::optional<FileStatus> pafDirectory = statusOrNothing(files, settings.pafDirectory);
  return printerDirectory && pafDirectory && sameFile(*printerDirectory, *pafDirectory);
}

std::optional<std::string> databaseFileNamedAs(const FileSystem& files, const RunSettings& settings,
                                               const std::string& path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is taken as the
  // name.
  std::string name = path.substr(path.rfind('/') + 1);
  for (std::string_view own : {kIndividualFileName, kFamilyFileName, kNameFileName, kIndexFileName}) {
    if (sameNameInAnyCase(name, own) && inPafDirectory(files, settings, path)) {
      return settings.pafDirectory + std::string(own);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> runFileThatIs(const FileSystem& files, const RunSettings& settings,
                                         const std::string& printerPath, const FileStatus& printer) {
  if (std::optional<std::string> open = files.openFileThatIs(printer)) return open;
  if (std::optional<std::string> named = databaseFileNamedAs(files, settings, printerPath)) return named;
  for (const std::string* path :
       {&settings.individualFile, &settings.familyFile, &settings.nameFile, &settings.indexFile}) {
    // The settings start out empty, and an unset path names no file to compare.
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

std::optional<std::string> printerRefusalReason(const FileSystem& files, const RunSettings& settings,
                                                const std::string& printerPath, const FileStatus& printer) {
  std::optional<std::string> refused = runFileThatIs(files, settings, printerPath, printer);
  if (!refused) return std::nullopt;
  // Named by its own name, so that the row keeps the reason whole.
  std::string name = refused->substr(refused->rfind('/') + 1);
  bool chartsFile = files.openFileThatIs(printer).has_value();
  return std::string(chartsFile ? "it is the chart's file " : "it is the database's file ") + name;
}

}  // namespace trevol
