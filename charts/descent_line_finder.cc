#include "charts/descent_line_finder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/numbers.h"

namespace trevol {
namespace {

// 48 KiB of index records a read in the first pass.
constexpr std::int64_t kRecordsPerPassBlock = 4096;

}  // namespace

bool leadsTo(double ancestorNumber, double descendantNumber) {
  // A number that is not finite never halves down to anything, and no line
  // leads below the base individual's 1: a descendant numbered 0 or below
  // (an index that is not ours) would keep the halving going for ever.
  if (!std::isfinite(ancestorNumber) || !(descendantNumber >= 1)) return false;
  // Whole numbers below 2 to the power 53 (every number of an index the
  // builder writes) halve as their bits shift: the ancestor's number leads
  // when its leading bits are the descendant's number.
  if (isWholeNumberIn(ancestorNumber, 1, kLargestAhnentafelNumber) &&
      isWholeNumberIn(descendantNumber, 1, kLargestAhnentafelNumber)) {
    auto a = static_cast<std::uint64_t>(ancestorNumber);
    auto b = static_cast<std::uint64_t>(descendantNumber);
    int shift = std::bit_width(a) - std::bit_width(b);
    return shift > 0 && (a >> shift) == b;
  }
  double d = ancestorNumber;
  while (d > descendantNumber) {
    d = std::floor(d / 2);
    if (d == descendantNumber) return true;
  }
  return false;
}

std::optional<double> DescentLineFinder::locateAndCount(DescentLineObserver& observer) {
  occurrences_ = 0;
  ascending_ = true;
  first_.reset();
  lastLeading_ = 0;
  selected_.reset();
  following_.reset();
  std::int64_t count = index_.recordCount();
  std::int64_t located = 0;
  AscendingCheck order;
  // One pass in file order, in blocks read straight from the disk. The
  // order of a block is checked in a loop of its own, which keeps its state
  // in registers; the loop that looks for the two people calls out only
  // where it meets one.
  std::vector<IndexRecord> block(static_cast<std::size_t>(std::min(count, kRecordsPerPassBlock)));
  for (std::int64_t start = 1; start <= count; start += kRecordsPerPassBlock) {
    std::span<IndexRecord> records(block.data(),
                                   static_cast<std::size_t>(std::min(kRecordsPerPassBlock, count - start + 1)));
    index_.readRecords(start, records);
    for (const IndexRecord& record : records) order.next(record.ahnentafel);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const IndexRecord& record = records[i];
      if (record.rin != ancestor_ && (located != 0 || record.rin != descendant_)) continue;
      meet(start + static_cast<std::int64_t>(i), record, located, observer);
    }
  }
  ascending_ = order.ascending();
  if (located == 0) return std::nullopt;
  // In an ascending index every record before the descendant's first has a
  // lower number and cannot lead to it; in any other they are looked at
  // again, now that the descendant's number is known.
  if (!ascending_) {
    std::optional<Occurrence> lastBefore;
    for (std::int64_t position = located - 1; position >= 1; --position) {
      IndexRecord record = index_.read(position);
      if (record.rin != ancestor_ || !leadsTo(record.ahnentafel, descendantNumber_)) continue;
      if (!lastBefore) lastBefore = Occurrence{position, record.ahnentafel};
      first_ = Occurrence{position, record.ahnentafel};
    }
    if (lastBefore && lastLeading_ == 0) lastLeading_ = lastBefore->position;
  }
  return descendantNumber_;
}

void DescentLineFinder::meet(std::int64_t position, const IndexRecord& record, std::int64_t& located,
                             DescentLineObserver& observer) {
  if (located == 0 && record.rin == descendant_) {
    located = position;
    descendantNumber_ = record.ahnentafel;
    // The count goes up one by one from here, the occurrences met before
    // this record included.
    observer.descendantLocated();
    for (std::int64_t met = 1; met <= occurrences_; ++met) observer.occurrencesCounted(met);
  }
  if (record.rin == ancestor_) {
    ++occurrences_;
    if (located != 0) {
      observer.occurrencesCounted(occurrences_);
      if (leadsTo(record.ahnentafel, descendantNumber_)) noteLeading(position, record.ahnentafel);
    }
  }
}

void DescentLineFinder::noteLeading(std::int64_t position, double ahnentafel) {
  if (!first_) first_ = Occurrence{position, ahnentafel};
  lastLeading_ = position;
}

std::optional<Occurrence> DescentLineFinder::selectNextCandidate(DescentLineObserver& observer) {
  if (!selected_) {
    selected_ = first_;
    following_.reset();
    if (!selected_ && occurrences_ > 0) observer.noLineLeads();
    return selected_;
  }
  if (!hasFurtherLine()) return std::nullopt;
  selected_ = *following_;
  following_.reset();
  return selected_;
}

bool DescentLineFinder::hasFurtherLine() {
  if (!selected_) return false;
  if (!following_) following_ = findLeadingFrom(selected_->position + 1);
  return following_->has_value();
}

std::optional<Occurrence> DescentLineFinder::findLeadingFrom(std::int64_t position) const {
  for (; position <= lastLeading_; ++position) {
    IndexRecord record = index_.read(position);
    if (record.rin == ancestor_ && leadsTo(record.ahnentafel, descendantNumber_)) {
      return Occurrence{position, record.ahnentafel};
    }
  }
  return std::nullopt;
}

}  // namespace trevol
