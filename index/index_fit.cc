#include "index/index_fit.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "index/index_file.h"
#include "paf/paf_files.h"

namespace trevol {
namespace {

constexpr std::size_t kPeople = std::size_t{1} << 16;

class FitCheck {
 public:
  FitCheck(FileSystem& files, const IndexFitFiles& names, StepNumber step)
      : records_(files, names.indexFile, step),
        halves_(files, names.indexFile, step),
        individuals_(files, {names.individualFile, "", ""}, step),
        individualRecords_(individuals_.individualRecordCount()),
        parents_(kPeople) {
    // Without a family file every family reads as empty.
    if (files.fileLength(names.familyFile, step)) families_.emplace(files, PafFiles::Names{"", names.familyFile, ""}, step);
  }

  bool run() {
    if (!records_.more()) return false;
    IndexRecord base = records_.next();
    halves_.next();
    if (base.ahnentafel != 1 || !isPerson(base.rin)) return false;
    if (base.family != individuals_.individual(base.rin).ownFamily()) return false;
    std::uint64_t previous = 1;
    std::int64_t halfPosition = 1;
    std::uint64_t halfNumber = 1;
    // The parents of the person at the half, read when the half moves on:
    // a father and a mother share it.
    KnownParents halfParents = parentsOf(base.rin);
    for (std::int64_t position = 2; records_.more(); ++position) {
      IndexRecord record = records_.next();
      if (!(record.ahnentafel >= 1 && record.ahnentafel <= kLargestIndexNumber)) return false;
      const auto number = static_cast<std::uint64_t>(record.ahnentafel);
      if (static_cast<double>(number) != record.ahnentafel || number <= previous) return false;
      previous = number;
      // The halves rise with the numbers: the second reader only moves on.
      while (halfNumber < number / 2) {
        if (++halfPosition >= position) return false;
        IndexRecord half = halves_.next();
        // Every record the second reader meets was checked by the first.
        halfNumber = static_cast<std::uint64_t>(half.ahnentafel);
        halfParents = parentsOf(half.rin);
      }
      if (halfNumber != number / 2 || !isParentOf(record, number % 2 == 0, halfParents)) return false;
    }
    return true;
  }

 private:
  struct KnownParents {
    bool known = false;
    Link family = 0;
    Rin father = 0;
    Rin mother = 0;
  };

  bool isPerson(Rin rin) const { return rin >= 1 && rin < individualRecords_; }

  bool isParentOf(const IndexRecord& record, bool father, const KnownParents& parents) const {
    if (record.family == 0 || record.family != parents.family || !isPerson(record.rin)) return false;
    return record.rin == (father ? parents.father : parents.mother);
  }

  const KnownParents& parentsOf(Rin rin) {
    KnownParents& parents = parents_[rin];
    if (parents.known) return parents;
    parents.family = individuals_.individual(rin).parentsFamily();
    if (parents.family != 0 && families_) {
      FamilyRecord family = families_->family(parents.family);
      parents.father = family.husband();
      parents.mother = family.wife();
    }
    parents.known = true;
    return parents;
  }

  IndexScan records_;
  IndexScan halves_;
  PafFiles individuals_;
  std::optional<PafFiles> families_;
  // RIN r is record r + 1: the header comes first.
  std::int64_t individualRecords_;
  // The parents of every person met, by RIN: bounded whatever the index holds.
  std::vector<KnownParents> parents_;
};

}  // namespace

bool indexFitsPafFiles(FileSystem& files, const IndexFitFiles& names, StepNumber step) {
  return FitCheck(files, names, step).run();
}

}  // namespace trevol
