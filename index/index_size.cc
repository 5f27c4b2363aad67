#include "index/index_size.h"

#include <bit>
#include <cmath>
#include <limits>

#include "index/index_file.h"
#include "paf/pedigree_loops.h"

namespace trevol {
namespace {

constexpr std::uint64_t kMostRecords = std::numeric_limits<std::uint64_t>::max();

std::uint64_t addSaturating(std::uint64_t a, std::uint64_t b) { return b > kMostRecords - a ? kMostRecords : a + b; }

std::uint64_t multiplySaturating(std::uint64_t a, std::uint64_t b) {
  return a != 0 && b > kMostRecords / a ? kMostRecords : a * b;
}

// The largest Ahnentafel number below the bound (0 when the base itself
// stays unexpanded): the builder expands the numbers 1 to this one.
std::uint64_t largestExpanded(double bound) {
  if (!(bound > 1)) return 0;
  return static_cast<std::uint64_t>(std::ceil(bound)) - 1;
}

}  // namespace

void IndexSizeCounter::Generation::makeRoomFor(Rin rin) {
  if (rin < all.size()) return;
  all.resize(std::size_t{rin} + 1);
  below.resize(std::size_t{rin} + 1);
}

void IndexSizeCounter::Generation::addBelow(Rin rin, std::uint64_t countBelow) {
  makeRoomFor(rin);
  below[rin] = addSaturating(below[rin], countBelow);
}

void IndexSizeCounter::Generation::add(Rin rin, std::uint64_t count, std::uint64_t countBelow) {
  makeRoomFor(rin);
  if (all[rin] == 0 && below[rin] == 0 && count != 0) people.push_back(rin);
  all[rin] = addSaturating(all[rin], count);
  below[rin] = addSaturating(below[rin], countBelow);
}

void IndexSizeCounter::Generation::clear() {
  for (Rin rin : people) all[rin] = below[rin] = 0;
  people.clear();
  prefixHolder = 0;
}

std::uint64_t IndexSize::bytes() const { return multiplySaturating(records, kIndexRecordLength); }

IndexSizeCounter::IndexSizeCounter(ReadParents readParents, std::size_t rinCount)
    : readParents_(std::move(readParents)), parents_(rinCount), read_(rinCount, false) {
  for (Generation& generation : generations_) {
    generation.all.resize(rinCount);
    generation.below.resize(rinCount);
  }
}

const Parents& IndexSizeCounter::parentsOf(Rin rin) {
  if (rin >= parents_.size()) {
    parents_.resize(std::size_t{rin} + 1);
    read_.resize(std::size_t{rin} + 1, false);
  }
  if (!read_[rin]) {
    parents_[rin] = readParents_(rin);
    read_[rin] = true;
  }
  return parents_[rin];
}

// Generation by generation from the base (generation 1) to the generation
// K of the largest expanded number M. Before K every number is expanded;
// in K the numbers up to M, found by following M's binary digits: the
// children of a number below M's prefix stay below the next prefix, and of
// the two parents of the prefix's holder the father holds the next prefix
// when the next digit is 0 (the mother is then beyond it), the mother when
// it is 1 (the father then lies below it).
IndexSize IndexSizeCounter::count(Rin base, double bound) {
  IndexSize size;
  size.records = 1;
  size.recordsOfGenerations.push_back(1);
  std::uint64_t largest = largestExpanded(bound);
  if (largest == 0) return size;
  const int lastGeneration = std::bit_width(largest);

  Generation& current = generations_[0];
  Generation& next = generations_[1];
  current.clear();
  current.add(base, 1, 0);
  current.prefixHolder = base;
  for (int generation = 1; generation < lastGeneration; ++generation) {
    bool nextDigit = (largest >> (lastGeneration - generation - 1)) & 1;
    next.clear();
    for (Rin rin : current.people) {
      const Parents& parents = parentsOf(rin);
      std::uint64_t below = current.below[rin];
      if (parents.father != 0) next.add(parents.father, current.all[rin], below);
      if (parents.mother != 0) next.add(parents.mother, current.all[rin], below);
    }
    if (current.prefixHolder != 0) {
      const Parents& parents = parentsOf(current.prefixHolder);
      if (nextDigit && parents.father != 0) next.addBelow(parents.father, 1);
      next.prefixHolder = nextDigit ? parents.mother : parents.father;
    }
    std::uint64_t records = 0;
    for (Rin rin : next.people) records = addSaturating(records, next.all[rin]);
    size.records = addSaturating(size.records, records);
    size.recordsOfGenerations.push_back(size.records);
    std::swap(current, next);
  }
  next.clear();
  // The parents of the numbers expanded in the last generation.
  std::uint64_t parentsWritten = 0;
  auto addParentsOf = [&](Rin rin, std::uint64_t expanded) {
    if (expanded == 0) return;
    parentsWritten = addSaturating(parentsWritten, multiplySaturating(expanded, parentsOf(rin).known()));
  };
  for (Rin rin : current.people) addParentsOf(rin, current.below[rin]);
  addParentsOf(current.prefixHolder, current.prefixHolder != 0 ? 1 : 0);
  size.records = addSaturating(size.records, parentsWritten);
  return size;
}

// The first loop met on a walk up the parents of the people read, as the
// screen names it: from a person to the same person again.
std::vector<Rin> IndexSizeCounter::findLoop(Rin base) const {
  if (!wasRead(base)) return {};
  std::vector<Rin> found;
  PedigreeLoopFinder finder(kLargestRin);
  finder.walkFrom(
      base,
      [&](Rin rin) {
        const Parents& parents = parents_[rin];
        auto followed = [&](Rin parent) { return wasRead(parent) ? parent : Rin{0}; };
        return std::array<Rin, 2>{followed(parents.father), followed(parents.mother)};
      },
      [&](std::span<const Rin> loop) {
        found.assign(loop.begin(), loop.end());
        found.push_back(loop.front());
        return true;
      });
  return found;
}

}  // namespace trevol
