#include "index/index_fit.h"

#include <cmath>
#include <optional>
#include <vector>

#include "core/numbers.h"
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
        parents_(kPeople) {
    // Without a family file every family reads as empty.
    if (files.fileLength(names.familyFile, step)) families_.emplace(files, PafFiles::Names{"", names.familyFile, ""}, step);
  }

  bool run() {
    const std::int64_t count = records_.recordCount();
    if (count < 1) return false;
    IndexRecord base = records_.read(1);
    if (base.ahnentafel != 1 || !isPerson(base.rin)) return false;
    if (base.family != individuals_.individual(base.rin).ownFamily()) return false;
    double previous = 1;
    std::int64_t halfPosition = 1;
    IndexRecord half = base;
    for (std::int64_t position = 2; position <= count; ++position) {
      IndexRecord record = records_.read(position);
      if (!isWholeNumberIn(record.ahnentafel, previous + 1, kLargestIndexNumber)) return false;
      previous = record.ahnentafel;
      // The halves rise with the numbers: the second reader only moves on.
      const double halfNumber = std::floor(record.ahnentafel / 2);
      while (half.ahnentafel < halfNumber) {
        if (++halfPosition >= position) return false;
        half = halves_.read(halfPosition);
      }
      if (half.ahnentafel != halfNumber || !isParentOf(record, half.rin)) return false;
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

  bool isPerson(Rin rin) const { return rin >= 1 && rin < individuals_.individualRecordCount(); }

  bool isParentOf(const IndexRecord& record, Rin child) {
    const KnownParents& parents = parentsOf(child);
    if (record.family == 0 || record.family != parents.family || !isPerson(record.rin)) return false;
    bool father = std::fmod(record.ahnentafel, 2) == 0;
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

  IndexReader records_;
  IndexReader halves_;
  PafFiles individuals_;
  std::optional<PafFiles> families_;
  // The parents of every person met, by RIN: bounded whatever the index holds.
  std::vector<KnownParents> parents_;
};

}  // namespace

bool indexFitsPafFiles(FileSystem& files, const IndexFitFiles& names, StepNumber step) {
  return FitCheck(files, names, step).run();
}

}  // namespace trevol
