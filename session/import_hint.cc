/*
 * Turns a typed path that leads to a GEDCOM file into the one-row hint for the import. importHint
 * tidies the path, gedcomFileOf looks at the disk and picks the file, and the result is converted
 * and fitted to the row. Only status and directory listings are read, and a Failure from them ends
 * as no hint.
 */
#include "session/import_hint.h"

#include <strings.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/paf_file_names.h"
#include "platform/key_decoder.h"
#include "platform/screen.h"

namespace trevol {
namespace {

// Case is ignored, so "SMITH.GED" counts, but a directory entry named just ".ged" does not.
bool endsWithGedcomExtension(std::string_view name) {
  constexpr std::string_view kExtension = ".ged";
  return name.size() > kExtension.size() &&
         ::strcasecmp(std::string(name.substr(name.size() - kExtension.size())).c_str(), kExtension.data()) == 0;
}

bool isPafFileName(const std::string& name) {
  for (std::string_view paf : kPafFileNames) {
    if (::strcasecmp(name.c_str(), std::string(paf).c_str()) == 0) return true;
  }
  return false;
}

// The GEDCOM file the path names, or the first (by name) of a directory
// that holds GEDCOM files and no PAF file.
std::optional<std::string> gedcomFileOf(const FileSystem& files, const std::string& path) {
  // Links are followed, so a link to a GEDCOM file counts as the file.
  std::optional<FileStatus> status = files.status(path, FileSystem::Links::Follow);
  if (!status) return std::nullopt;
  if (status->kind == FileStatus::Kind::Regular) {
    if (endsWithGedcomExtension(path)) return path;
    return std::nullopt;
  }
  if (status->kind != FileStatus::Kind::Directory) return std::nullopt;
  std::vector<std::string> names = files.listDirectory(path);
  if (std::any_of(names.begin(), names.end(), isPafFileName)) return std::nullopt;
  std::vector<std::string> gedcom;
  std::copy_if(names.begin(), names.end(), std::back_inserter(gedcom),
               [](const std::string& name) { return endsWithGedcomExtension(name); });
  if (gedcom.empty()) return std::nullopt;
  std::string separator = path.back() == kDirectorySeparator ? "" : std::string(1, kDirectorySeparator);
  // Names compare by bytes, so "B.ged" comes before "a.ged".
  return path + separator + *std::min_element(gedcom.begin(), gedcom.end());
}

}  // namespace

std::optional<std::string> importHint(const FileSystem& files, const std::string& typedDirectory, std::size_t width) {
  std::string path = typedDirectory;
  // With the separator left on, a regular file would be looked up as a directory and not found; a
  // lone "/" stays, as the root.
  if (path.size() > 1 && path.back() == kDirectorySeparator) path.pop_back();
  std::optional<std::string> gedcom;
  try {
    gedcom = gedcomFileOf(files, path);
  } catch (const Failure&) {
    // A path that cannot be looked at is reported as it was; no hint.
    return std::nullopt;
  }
  if (!gedcom) return std::nullopt;
  // Converted before fitting, so that the width counts screen characters, not UTF-8 bytes.
  return rowWithPath("GEDCOM, not PAF: trevol-import ", screenTextOfTyped(*gedcom), " DIR", width);
}

}  // namespace trevol
