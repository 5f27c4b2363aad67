/*
 * Finds typed names in the binary tree of the name file, then walks the individual records
 * comparing record numbers, not texts. NameScan::start looks up the last name before the first and
 * gives no scan when either is missing; each call of next() resumes where the one before stopped.
 * findNameRecord folds the stored texts but not its key, so callers must fold the key themselves.
 */
#include "search/name_search.h"

#include <algorithm>
#include <string>

#include "paf/names.h"

namespace trevol {
namespace {

// Record 1 is the header and link n leads to record n + 1, so the root is link 1.
constexpr std::int64_t kRootRecord = 2;
constexpr std::int64_t kFirstIndividualRecord = 2;  // RIN 1

// The key of the root record: names up to and including it lie below.
constexpr std::string_view kRootKey = "NAME";

// The last individual record the scan tests: the one of the highest RIN,
// but never past the end of the individual file.
std::int64_t lastScanRecord(const PafFiles& individuals) {
  // With a header of 30000 and three individuals in the file, the scan ends at record 4, RIN 3. A
  // highest RIN of 0 gives record 1, below the first one scanned, so next() finds nothing.
  std::int64_t last = recordOfRin(usableHighestRin(individuals.highestRin()));
  return std::min(last, individuals.individualRecordCount());
}

}  // namespace

bool sortsAbove(std::string_view text, std::string_view other) {
  return std::lexicographical_compare(other.begin(), other.end(), text.begin(), text.end(), [](char a, char b) {
    return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
  });
}

std::optional<std::int64_t> findNameRecord(const PafFiles& names, std::string_view key) {
  const std::int64_t recordCount = names.nameRecordCount();
  // The root's stored text is not compared: kRootKey stands for it, and the root itself is no
  // possible result.
  NameRecord root = names.nameAtRecord(kRootRecord);
  Link link = sortsAbove(key, kRootKey) ? root.higher() : root.lower();
  // Without a cycle a walk meets no record twice, so this bound cuts off no name that can be
  // reached.
  for (std::int64_t steps = 0; steps < recordCount; ++steps) {
    if (!linkInRange(link, recordCount)) return std::nullopt;
    std::int64_t record = recordOfLink(link);
    NameRecord node = names.nameAtRecord(record);
    std::string text = foldNameCase(trimNameText(node.text()));
    if (key == text) return record;
    link = sortsAbove(key, text) ? node.higher() : node.lower();
  }
  return std::nullopt;
}

std::optional<NameScan> NameScan::start(const SearchFiles& files, std::string_view lastName,
                                        std::string_view firstName) {
  std::optional<std::int64_t> surname = findNameRecord(files.names, foldNameCase(lastName));
  if (!surname) return std::nullopt;
  std::optional<std::int64_t> first;
  if (!firstName.empty()) {
    first = findNameRecord(files.names, foldNameCase(firstName));
    if (!first) return std::nullopt;
  }
  return NameScan(files, *surname, first);
}

NameScan::NameScan(const SearchFiles& files, std::int64_t surnameRecord, std::optional<std::int64_t> firstNameRecord)
    : files_(&files),
      surnameRecord_(surnameRecord),
      firstNameRecord_(firstNameRecord),
      nextRecord_(kFirstIndividualRecord),
      lastRecord_(lastScanRecord(files.individuals)) {}

bool NameScan::matches(const IndividualRecord& record) const {
  if (recordOfLink(record.surname()) != surnameRecord_) return false;
  return !firstNameRecord_ || recordOfLink(record.givenName(1)) == *firstNameRecord_;
}

std::optional<NameMatch> NameScan::next() {
  while (nextRecord_ <= lastRecord_) {
    // Advanced before the test, so that the call after a match starts behind it.
    std::int64_t i = nextRecord_++;
    IndividualRecord record = files_->individuals.individualAtRecord(i);
    if (matches(record)) return NameMatch{static_cast<Rin>(i - 1), record};
  }
  return std::nullopt;
}

}  // namespace trevol
