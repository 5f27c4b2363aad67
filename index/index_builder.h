#pragma once
// Builds the Ahnentafel index of a base individual's ancestors, breadth
// first: the base is number 1, the father of number n is 2n and the mother
// 2n + 1. Before a record is written the size of the index is known, so
// that an index too large for the disk is never begun. Draws nothing: it
// reports its progress to the observer it is given.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "index/index_file.h"
#include "index/index_size.h"
#include "index/parents_table.h"
#include "paf/paf_files.h"

namespace trevol {

// The bound below which an Ahnentafel number is expanded for the number of
// generations asked for: 2 to the power (generations - 1).
double expansionBound(double generations);

// Whether an index of the size fits in the free space of the directory's
// file system: of the free bytes a share is kept back for other programs.
struct FreeSpaceVerdict {
  bool fits = false;
  std::uint64_t keptBack = 0;
  // The largest number of whole generations whose index fits, at least 1.
  std::size_t mostGenerationsThatFit = 1;
};
FreeSpaceVerdict judgeFreeSpace(const IndexSize& size, std::uint64_t freeBytes);

class IndexBuildObserver {
 public:
  virtual ~IndexBuildObserver() = default;
  // Every tenth record expanded: its position.
  virtual void expanded(std::int64_t position) = 0;
};

class IndexBuilder {
 public:
  // Opens the individual and family files: a missing one is the failure
  // "file not found" of step 300 or 302.
  IndexBuilder(FileSystem& files, const std::string& individualFile, const std::string& familyFile);

  // The number value of the individual file's header: the highest RIN.
  double highestRin() const { return individuals_.highestRin(); }

  // The size of the index of `base` whose numbers below `bound` are
  // expanded, and a loop among the ancestors it met.
  IndexSize count(Rin base, double bound);
  std::vector<Rin> findLoop(Rin base) const { return counter_.findLoop(base); }

  // Writes the index into `index`, empty when it is given. Returns the
  // records written.
  std::int64_t build(Rin base, double bound, IndexWriter& index, IndexBuildObserver& observer);

 private:
  void addParents(const IndexRecord& child, IndexWriter& index);

  PafFiles individuals_;
  PafFiles families_;
  ParentsTable parents_;
  IndexSizeCounter counter_;
};

}  // namespace trevol
