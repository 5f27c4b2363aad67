/*
 * Turns RINs and links into record numbers and returns each fixed-length record as raw bytes,
 * which the record's own getters decode. The constructors settle which files are open; a lookup in
 * a file left unnamed breaks a precondition that only an assert checks. Each read stays inside its
 * StepScope, so that a failure counts in the step of that file.
 */
#include "paf/paf_files.h"

#include <cassert>

#include "core/numbers.h"

namespace trevol {
namespace {

std::unique_ptr<RecordFile> openIfNamed(FileSystem& files, const std::string& name, std::size_t length,
                                        Access access = Access::ReadOnlyInMemory) {
  if (name.empty()) return nullptr;
  return files.openRecordFile(name, length, access);
}

}  // namespace

PafFiles::PafFiles(FileSystem& files, const Names& names, const ReadSteps& readSteps)
    : PafFiles(files, names, readSteps, Individuals::Whole) {}

PafFiles::PafFiles(FileSystem& files, const Names& names, const ReadSteps& readSteps, Individuals individuals)
    : readSteps_(readSteps),
      individuals_(openIfNamed(files, names.individualFile, kIndividualRecordLength,
                               individuals == Individuals::Whole ? Access::ReadOnlyInMemory : Access::ReadOnly)),
      families_(openIfNamed(files, names.familyFile, kFamilyRecordLength)),
      names_(openIfNamed(files, names.nameFile, kNameRecordLength)) {}

// RIN 1 gives record 2; RIN 0 would give record 1, the header, so a caller must rule out 0 first.
IndividualRecord PafFiles::individual(Rin rin) const { return individualAtRecord(recordOfRin(rin)); }

IndividualRecord PafFiles::individualAtRecord(std::int64_t record) const {
  assert(individuals_ && "the individual file is not open");
  IndividualRecord result;
  StepScope scope(readSteps_.individual);
  individuals_->read(record, result.bytes);
  return result;
}

FamilyRecord PafFiles::family(Link link) const {
  assert(families_ && "the family file is not open");
  FamilyRecord result;
  StepScope scope(readSteps_.family);
  families_->read(recordOfLink(link), result.bytes);
  return result;
}

NameRecord PafFiles::nameAtRecord(std::int64_t record) const {
  assert(names_ && "the name file is not open");
  NameRecord result;
  StepScope scope(readSteps_.name);
  names_->read(record, result.bytes);
  return result;
}

// The field position is 1-based and the array 0-based: position 2 with width 10 takes indexes 1 to
// 10. The number is returned as read, without limiting it to the range of a RIN.
double PafFiles::highestRin() const {
  IndividualRecord header = individualAtRecord(1);
  auto number = header.bytes.begin() + (kHeaderNumberField - 1);
  return numberValue(std::string(number, number + kHeaderNumberWidth));
}

}  // namespace trevol
