#pragma once
// Whether an index still fits the PAF files it will be read with: judged
// from what the files hold, not from their dates, so that a database
// restored over another's keeps no index of the other, and a copy with new
// dates keeps its own.

#include <string>

#include "platform/file_system.h"

namespace trevol {

struct IndexFitFiles {
  std::string indexFile;
  std::string individualFile;
  std::string familyFile;
};

// True when the index is one the builder could have written from these
// files: record 1 is number 1, and its family link is the base
// individual's own family; every later number is a whole number above the
// one before, below 2 to the power 53, and the record of its half (the
// person it descends from) is in the index; its family link is that
// person's parents' family, and its RIN, a person of the individual file,
// is the husband of that family for an even number and the wife for an odd
// one. And no ancestor is missing: every person the builder surely expanded
// (the numbers up to the half of the last one) has in the index each parent
// the files now name, as 2n and 2n + 1. One pass in file order with two
// readers: memory does not grow with the index. A failed read fails in the
// step in force.
bool indexFitsPafFiles(FileSystem& files, const IndexFitFiles& names);

}  // namespace trevol
