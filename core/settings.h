#pragma once
// The run's settings: the one object that holds what the session asked for
// and what the charts read. There is no other mutable state of the run.

#include <string>

#include "core/paf_file_names.h"

namespace trevol {

enum class ChartKind { Descendant, Ahnentafel };

// How the RINs of a chart are saved.
enum class ListKind {
  None,
  DescendantList,  // text RIN list, stem "DECLST"
  AhnentafelList,  // text RIN list, stem "AHNLST"
  Focus,           // focus file, stem "IFOCUS"
};

struct RunSettings {
  // The directory as typed, always ending in the directory separator.
  std::string pafDirectory;
  // The three PAF files of that directory, named by usePafDirectory.
  std::string individualFile;
  std::string familyFile;
  std::string nameFile;
  // Empty until the first index check of the run.
  std::string indexFile;

  ChartKind chartKind = ChartKind::Descendant;
  bool printRins = false;
  bool saveRins = false;
  ListKind listKind = ListKind::None;
  // The RIN list or focus file the chart writes to.
  std::string listFileName;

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
