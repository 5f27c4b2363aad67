/*
 * Sizes an ancestor index and writes it breadth first, with the index itself serving as the work
 * queue. The build appends the base individual, then reads the records back in order and appends
 * each one's known parents until a number reaches the bound. Counting uses the same parents lookup
 * and bound, so the size can be judged against free space before anything is written.
 */
#include "index/index_builder.h"

#include <algorithm>
#include <cmath>

#include "core/step_numbers.h"

namespace trevol {
namespace {

constexpr std::int64_t kProgressInterval = 10;
// Of the free space of the file system, the index leaves a tenth, at most
// 64 MiB, to other programs.
constexpr std::uint64_t kMostSpaceLeft = 64ull * 1024 * 1024;
constexpr std::uint64_t kShareOfSpaceLeft = 10;

PafFiles::Names individualFileOnly(const std::string& individualFile) {
  return {.individualFile = individualFile, .familyFile = "", .nameFile = ""};
}

PafFiles::Names familyFileOnly(const std::string& familyFile) {
  return {.individualFile = "", .familyFile = familyFile, .nameFile = ""};
}

}  // namespace

// Generation k starts at number 2^(k-1), so expanding just the numbers below the bound ends the
// index with the last generation asked for: 3 gives 4, and 1 to 3 are expanded into 2 to 7.
double expansionBound(double generations) { return std::exp2(generations - 1); }

FreeSpaceVerdict judgeFreeSpace(const IndexSize& size, std::uint64_t freeBytes) {
  FreeSpaceVerdict verdict;
  verdict.keptBack = std::min(freeBytes / kShareOfSpaceLeft, kMostSpaceLeft);
  std::uint64_t usable = freeBytes - verdict.keptBack;
  // An index of the base individual alone is never refused.
  verdict.fits = size.records <= 1 || size.bytes() <= usable;
  // Entry n - 1 is the total for n generations together. With 50,000,000 bytes free, 45,000,000
  // are usable; where every ancestor is known, 21 generations take 25,165,812 bytes and fit, 22 do
  // not.
  for (std::size_t n = 1; n <= size.recordsOfGenerations.size(); ++n) {
    if (size.recordsOfGenerations[n - 1] * kIndexRecordLength <= usable) verdict.mostGenerationsThatFit = n;
  }
  return verdict;
}

// Each file is opened under its own step, so a failure tells which one. The counter's callback
// holds this builder's address, so the builder must stay in place.
IndexBuilder::IndexBuilder(FileSystem& files, const std::string& individualFile, const std::string& familyFile)
    : individuals_(PafFiles::openedIn(step_number::kBuildOpenIndividuals, files, individualFileOnly(individualFile),
                                      {.individual = step_number::kBuildReadIndividual})),
      families_(PafFiles::openedIn(step_number::kBuildOpenFamilies, files, familyFileOnly(familyFile),
                                   {.family = step_number::kBuildReadFamily})),
      parents_(individuals_, &families_),
      counter_(
          [this](Rin rin) {
            const KnownParents& known = parents_.of(rin);
            return Parents{known.father, known.mother};
          },
          individuals_.rinTableSize()) {}

IndexSize IndexBuilder::count(Rin base, double bound) { return counter_.count(base, bound); }

std::int64_t IndexBuilder::build(Rin base, double bound, IndexWriter& index, IndexBuildObserver& observer) {
  index.append(IndexRecord{1, base, individuals_.individual(base).ownFamily()});
  // The record count is read anew each round because the loop body appends.
  for (std::int64_t position = 1; position <= index.recordCount(); ++position) {
    IndexRecord record = index.read(position);
    // The numbers increase with the position: every later record lies at
    // or beyond the bound as well and stays unexpanded.
    if (!(record.ahnentafel < bound)) break;
    addParents(record, index);
    if (position % kProgressInterval == 0) observer.expanded(position);
  }
  return index.recordCount();
}

// Father 2n goes before mother 2n + 1, which keeps the numbers ascending as the early stop in
// build() requires. An unknown parent leaves a gap in the numbers.
void IndexBuilder::addParents(const IndexRecord& child, IndexWriter& index) {
  const KnownParents& parents = parents_.of(child.rin);
  if (parents.family == 0) return;
  if (parents.father != 0) index.append(IndexRecord{2 * child.ahnentafel, parents.father, parents.family});
  if (parents.mother != 0) index.append(IndexRecord{2 * child.ahnentafel + 1, parents.mother, parents.family});
}

}  // namespace trevol
