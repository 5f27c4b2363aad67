#include "index/index_fit.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "index/parents_table.h"
#include "paf/paf_files.h"

namespace trevol {
namespace {

// The records of the index in file order, read in large blocks straight
// into a buffer of its own: memory stays the same whatever the index holds.
class RecordCursor {
 public:
  explicit RecordCursor(RecordFile& file)
      : file_(file), count_(file.recordCount()), bytes_(kBlockRecords * kIndexRecordLength) {}

  bool more() const { return position_ < count_; }
  // The next record; only while more() says so.
  IndexRecord next() {
    if (inBlock_ == kBlockRecords || position_ == 0) readBlock();
    ++position_;
    return decodeIndexRecord(std::span(bytes_).subspan(inBlock_++ * kIndexRecordLength, kIndexRecordLength));
  }

 private:
  // 64 Ki records, 768 KiB: few reads, and little memory for two cursors.
  static constexpr std::size_t kBlockRecords = 65536;

  void readBlock() {
    file_.readRecords(position_ + 1, bytes_);
    inBlock_ = 0;
  }

  RecordFile& file_;
  std::int64_t count_;
  std::vector<std::uint8_t> bytes_;
  std::int64_t position_ = 0;
  std::size_t inBlock_ = 0;
};

class FitCheck {
 public:
  FitCheck(FileSystem& files, const IndexFitFiles& names)
      : index_(files.openRecordFile(names.indexFile, kIndexRecordLength, Access::ReadOnly)),
        records_(*index_),
        halves_(*index_),
        individuals_(files, {names.individualFile, "", ""}),
        families_(openIfThere(files, names.familyFile)),
        individualRecords_(individuals_.individualRecordCount()),
        parents_(individuals_, families_ ? &*families_ : nullptr) {}

  bool run() {
    if (!records_.more()) return false;
    IndexRecord base = records_.next();
    halves_.next();
    if (base.ahnentafel != 1 || !isPerson(base.rin)) return false;
    if (base.family != individuals_.individual(base.rin).ownFamily()) return false;
    expandedUpTo_ = highestExpandedNumber();
    std::uint64_t previous = 1;
    std::int64_t halfPosition = 1;
    Half half = halfOf(1, base.rin);
    for (std::int64_t position = 2; records_.more(); ++position) {
      IndexRecord record = records_.next();
      if (!(record.ahnentafel >= 1 && record.ahnentafel <= kLargestAhnentafelNumber)) return false;
      const auto number = static_cast<std::uint64_t>(record.ahnentafel);
      if (static_cast<double>(number) != record.ahnentafel || number <= previous) return false;
      previous = number;
      // The halves rise with the numbers: the second reader only moves on.
      while (half.number < number / 2) {
        if (!half.hasAllItsParents(expandedUpTo_) || ++halfPosition >= position) return false;
        // Every record the second reader meets was checked by the first.
        half = nextHalf();
      }
      if (half.number != number / 2 || !isParentOf(record, number % 2 == 0, *half.parents)) return false;
      // One record of each number: a father and a mother at most.
      ++half.parentsSeen;
    }
    // The records after the last one with parents in the index have none;
    // from the first beyond those expanded on, none needs any.
    for (;;) {
      if (!half.hasAllItsParents(expandedUpTo_)) return false;
      if (!halves_.more() || half.number > expandedUpTo_) return true;
      half = nextHalf();
    }
  }

 private:
  // A person of the index and the parents the files now give them, with
  // how many of those the index holds.
  struct Half {
    std::uint64_t number;
    const KnownParents* parents;
    int parentsNamed;
    int parentsSeen = 0;

    // A person the builder expanded has every parent the files name in the
    // index, as 2n and 2n + 1.
    bool hasAllItsParents(std::uint64_t expandedUpTo) const {
      return number > expandedUpTo || parentsSeen == parentsNamed;
    }
  };

  Half halfOf(std::uint64_t number, Rin rin) {
    const KnownParents& parents = parents_.of(rin);
    return Half{number, &parents, (parents.father != 0 ? 1 : 0) + (parents.mother != 0 ? 1 : 0)};
  }

  Half nextHalf() {
    IndexRecord record = halves_.next();
    return halfOf(static_cast<std::uint64_t>(record.ahnentafel), record.rin);
  }

  // The builder expands every number below its bound, and the bound is
  // above the half of the last number, whose record it wrote: every number
  // up to that half was expanded, so its parents are all there. (Whether
  // the numbers above it were is not known: the bound may lie anywhere up
  // to the last number.)
  std::uint64_t highestExpandedNumber() const {
    IndexRecord last = lastRecord();
    if (!(last.ahnentafel >= 1 && last.ahnentafel <= kLargestAhnentafelNumber)) return 0;
    return static_cast<std::uint64_t>(last.ahnentafel) / 2;
  }

  IndexRecord lastRecord() const {
    std::vector<std::uint8_t> bytes(kIndexRecordLength);
    index_->read(index_->recordCount(), bytes);
    return decodeIndexRecord(bytes);
  }

  // Without a family file every family reads as empty.
  static std::optional<PafFiles> openIfThere(FileSystem& files, const std::string& familyFile) {
    if (!files.fileLength(familyFile)) return std::nullopt;
    return std::optional<PafFiles>(std::in_place, files, PafFiles::Names{"", familyFile, ""});
  }

  bool isPerson(Rin rin) const { return rin >= 1 && rin < individualRecords_; }

  bool isParentOf(const IndexRecord& record, bool father, const KnownParents& parents) const {
    if (record.family == 0 || record.family != parents.family || !isPerson(record.rin)) return false;
    return record.rin == (father ? parents.father : parents.mother);
  }

  std::unique_ptr<RecordFile> index_;
  RecordCursor records_;
  RecordCursor halves_;
  PafFiles individuals_;
  std::optional<PafFiles> families_;
  // RIN r is record r + 1: the header comes first.
  std::int64_t individualRecords_;
  ParentsTable parents_;
  std::uint64_t expandedUpTo_ = 0;
};

}  // namespace

bool indexFitsPafFiles(FileSystem& files, const IndexFitFiles& names) { return FitCheck(files, names).run(); }

}  // namespace trevol
