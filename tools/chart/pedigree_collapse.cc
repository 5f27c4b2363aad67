/*
 * Folds a stream of index records into per-generation counts in one pass. add() tallies a number
 * lying in [first_, beyond_) directly; for other numbers enter() closes generations until the
 * number fits. Closing merges the generation's bitmap into seenBefore_, which is what makes
 * "fresh" depend on ascending input. finish() closes what is still open and so changes the
 * counter: call it once, after the last record.
 */
#include "tools/chart/pedigree_collapse.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"

namespace trevol::chart_command {

CollapseCounter::CollapseCounter(int generations) : limit_(generations), places_(kRinCount, 0), people_(kRinCount) {}

bool CollapseCounter::enter(double number) {
  // Written as a negated range so that a NaN is refused too.
  if (!(number >= 1 && number <= kLargestAhnentafelNumber)) return false;
  // From generation 2 (beyond_ 4), number 9 closes 2 and 3 and stops in generation 4 (beyond_ 16);
  // the skipped generation 3 is recorded with zero known.
  while (number >= beyond_) {
    if (limit_ > 0 && generation_ == limit_) return false;
    closeGeneration();
  }
  return true;
}

// The person's first place in this generation: counted among the distinct,
// and among the new when no earlier generation held them.
void CollapseCounter::firstInGeneration(const IndexRecord& record) {
  inGeneration_[record.rin] = true;
  ++current_.distinct;
  FrequentAncestor& person = people_[record.rin];
  if (!seenBefore_[record.rin]) {
    ++current_.fresh;
    person.rin = record.rin;
    person.firstGeneration = generation_;
    person.lowestNumber = record.ahnentafel;
  }
  person.lastGeneration = generation_;
  person.lowestNumber = std::min(person.lowestNumber, record.ahnentafel);
}

// Ends the generation being read (none before the first record) and starts
// the next.
void CollapseCounter::closeGeneration() {
  if (generation_ > 0) {
    done_.push_back(current_);
    seenBefore_ |= inGeneration_;
    inGeneration_.reset();
  }
  ++generation_;
  // Generation 4 has 8 places, numbered 8 to 15, so first_ equals the place count and beyond_ is
  // 16.
  current_ = GenerationCount{generation_, std::ldexp(1.0, generation_ - 1), 0, 0, 0};
  first_ = current_.places;
  beyond_ = std::ldexp(1.0, generation_);
}

CollapseCounts CollapseCounter::finish(std::size_t top) {
  if (generation_ > 0) closeGeneration();
  while (limit_ > 0 && static_cast<int>(done_.size()) < limit_) closeGeneration();
  CollapseCounts counts;
  counts.generations = done_;
  if (limit_ > 0) counts.generations.resize(static_cast<std::size_t>(limit_));
  for (const GenerationCount& g : counts.generations) {
    counts.total.places += g.places;
    counts.total.known += g.known;
    counts.total.fresh += g.fresh;
  }
  // A person is fresh in one generation only, while summing distinct would count someone found in
  // generations 3 and 5 twice. With 11 known places and 9 people the implex is 1 - 9/11 = 0.1818.
  counts.total.distinct = counts.total.fresh;
  if (counts.total.known > 0) {
    counts.implex = 1.0 - static_cast<double>(counts.total.distinct) / static_cast<double>(counts.total.known);
  }
  std::vector<FrequentAncestor> seen;
  for (std::size_t rin = 0; rin < kRinCount; ++rin) {
    if (places_[rin] == 0) continue;
    seen.push_back(people_[rin]);
    seen.back().places = places_[rin];
  }
  auto more = [](const FrequentAncestor& a, const FrequentAncestor& b) {
    return a.places != b.places ? a.places > b.places : a.rin < b.rin;
  };
  std::size_t kept = std::min(top, seen.size());
  std::partial_sort(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(kept), seen.end(), more);
  seen.resize(kept);
  counts.top = std::move(seen);
  return counts;
}

CollapseCounts countCollapse(FileSystem& files, const std::string& indexFile, int generations, std::size_t top) {
  CollapseCounter counter(generations);
  IndexScan scan(files, indexFile);
  while (scan.more()) counter.add(scan.next());
  return counter.finish(top);
}

}  // namespace trevol::chart_command
