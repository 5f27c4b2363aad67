#pragma once
// Finds the lines of descent from an ancestor to a descendant in the
// Ahnentafel index. Every occurrence of the ancestor in the index may start
// one; an occurrence leads to the descendant when its number halves down to
// the descendant's number. Lines are offered in ascending order of the
// ancestor's numbers.
//
// Nothing grows with the index: one pass over it locates the descendant,
// counts the ancestor's occurrences and notes the first and the last
// occurrence that lead; the finder then keeps the position of the line
// being charted and looks for the following one by reading on upwards from
// there, no further than the last. Since the index is in ascending
// Ahnentafel order, the occurrences come in ascending order too.

#include <cstdint>
#include <optional>

#include "index/index_file.h"
#include "paf/records.h"

namespace trevol {

// True when halving the ancestor's number leads to the descendant's.
bool leadsTo(double ancestorNumber, double descendantNumber);

// One occurrence of the ancestor in the index: where it stands and its
// number there.
struct Occurrence {
  std::int64_t position = 0;
  double ahnentafel = 0;
};

// What the finder tells as it goes, for a screen to show.
class DescentLineObserver {
 public:
  virtual ~DescentLineObserver() = default;
  // The descendant's first record is found.
  virtual void descendantLocated() {}
  // The ancestor's occurrences counted so far, told from the descendant's
  // record on one by one, those met before it included: 1, 2, 3 ...
  virtual void occurrencesCounted(std::int64_t /*count*/) {}
  // The ancestor occurs, but no occurrence leads to the descendant.
  virtual void noLineLeads() {}
};

class DescentLineFinder {
 public:
  DescentLineFinder(const IndexReader& index, Rin ancestor, Rin descendant)
      : index_(index), ancestor_(ancestor), descendant_(descendant) {}

  // The one pass over the index, from the first record to the last: takes
  // the descendant's first record, counts the ancestor's occurrences and
  // notes the occurrences that lead, telling the observer the descendant
  // located and the running count. Returns the descendant's number;
  // nothing, with nothing told, when the descendant is not in the index.
  std::optional<double> locateAndCount(DescentLineObserver& observer);
  std::optional<double> locateAndCount() {
    DescentLineObserver unseen;
    return locateAndCount(unseen);
  }
  std::int64_t occurrenceCount() const { return occurrences_; }
  // Whether every record's number is above the one before it, as in every
  // index the builder writes; known after the pass.
  bool indexAscending() const { return ascending_; }

  // Selects the line to chart next: the next occurrence that leads to the
  // descendant, passing over those that do not; nothing when none is left.
  // When no occurrence at all leads there although the ancestor occurs, the
  // observer is told so.
  std::optional<Occurrence> selectNextCandidate(DescentLineObserver& observer);
  std::optional<Occurrence> selectNextCandidate() {
    DescentLineObserver unseen;
    return selectNextCandidate(unseen);
  }
  // Whether an occurrence after the one selected last leads to the
  // descendant.
  bool hasFurtherLine();

 private:
  // A record of the first pass that holds the descendant (before it was
  // located) or the ancestor.
  void meet(std::int64_t position, const IndexRecord& record, std::int64_t& located, DescentLineObserver& observer);
  void noteLeading(std::int64_t position, double ahnentafel);
  std::optional<Occurrence> findLeadingFrom(std::int64_t position) const;

  const IndexReader& index_;
  Rin ancestor_;
  Rin descendant_;
  double descendantNumber_ = 0;
  std::int64_t occurrences_ = 0;
  bool ascending_ = true;
  // The lowest and the highest leading occurrence, found by the pass.
  std::optional<Occurrence> first_;
  std::int64_t lastLeading_ = 0;
  std::optional<Occurrence> selected_;
  // The leading occurrence after the selected one, once looked for.
  std::optional<std::optional<Occurrence>> following_;
};

}  // namespace trevol
