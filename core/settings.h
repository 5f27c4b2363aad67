#pragma once
// The run's settings: what the run chose, written by the session alone.
// What a chart is asked to do goes to it in its request instead.

#include <string>

#include "core/paf_file_names.h"

namespace trevol {

struct RunSettings {
  // The directory as typed, always ending in the directory separator.
  std::string pafDirectory;
  // The three PAF files of that directory, named by usePafDirectory.
  std::string individualFile;
  std::string familyFile;
  std::string nameFile;
  // Empty until the first index check of the run.
  std::string indexFile;

  // Takes the directory (ending in the separator) and names the PAF files
  // in it: the one place where their names are derived.
  void usePafDirectory(const std::string& directory) {
    pafDirectory = directory;
    individualFile = directory + std::string(kIndividualFileName);
    familyFile = directory + std::string(kFamilyFileName);
    nameFile = directory + std::string(kNameFileName);
  }
};

}  // namespace trevol
