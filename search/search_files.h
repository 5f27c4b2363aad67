#pragma once
// The two PAF files the search reads: the individual file for the RIN path,
// the scan and the candidates, the name file for the name tree and the
// candidates' names. Opened when the input of a search is complete.

#include "core/settings.h"
#include "core/step_numbers.h"
#include "paf/paf_files.h"

namespace trevol {

struct SearchFiles {
  SearchFiles(FileSystem& files, const RunSettings& settings)
      : individuals(PafFiles::openedIn(step_number::kSearchOpenIndividuals, files, {settings.individualFile, "", ""},
                                       {.individual = step_number::kSearchReadIndividual})),
        names(PafFiles::openedIn(step_number::kSearchOpenNames, files, {"", "", settings.nameFile},
                                 {.name = step_number::kSearchReadName})) {}

  PafFiles individuals;
  PafFiles names;
};

}  // namespace trevol
