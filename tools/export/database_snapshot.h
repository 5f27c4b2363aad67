#pragma once
// The three PAF files of a directory, opened at one moment at which no
// import was replacing them, so that the export never reads a mix of an
// old and a new database: an import puts new files in place by renaming
// them, and the files opened stay the old ones, whole. The family and name
// files are read into memory at once; the individual file, the largest,
// is read in RIN order through a window, so that the export's memory does
// not grow with it. The directory lock is not taken: a running TREVOL
// holds it, and TREVOL never changes the PAF files.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "paf/paf_files.h"
#include "platform/file_system.h"
#include "tools/import/database_replacement.h"

namespace trevol::gedcom_export {

// The directory holds no database that can be read now; the message says
// why and what to do.
class ExportRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DatabaseSnapshot {
 public:
  // Reads the files of `directory`. ExportRefused when the directory or one
  // of the files is missing or unreadable, when an import is replacing the
  // files or was stopped half-way, and when the files keep changing while
  // they are read.
  explicit DatabaseSnapshot(const std::string& directory) : DatabaseSnapshot(directory, nullptr) {}
  // The same, with `whileReading` run after each reading of the files and
  // before they are checked again (tests replace files there, as an import
  // does).
  DatabaseSnapshot(const std::string& directory, const std::function<void()>& whileReading);

  const PafFiles& files() const { return *paf_; }
  // The full names of the three files as they are on disk.
  const PafFiles::Names& names() const { return names_; }
  // Whether the path names one of the three files, also by a name that
  // differs from it only in case, as the program matches names.
  bool isDatabaseFile(const std::string& path) const;

 private:
  FileSystem fileSystem_;
  PafFiles::Names names_;
  std::unique_ptr<PafFiles> paf_;
};

}  // namespace trevol::gedcom_export
