#include "search/name_search.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "paf/names.h"
#include "search/candidate.h"

namespace trevol {
namespace {

constexpr std::int64_t kRootRecord = 2;
constexpr std::int64_t kFirstIndividualRecord = 2;  // RIN 1
constexpr std::int64_t kLastRinRecord = 65536;      // RIN 65535, the highest a RIN can be
constexpr int kMessageRow = 10;
constexpr int kMessageColumn = 24;

// The key of the root record: names up to and including it lie below.
constexpr std::string_view kRootKey = "NAME";

// The last individual record the scan tests: the one of the highest RIN,
// but never past the end of the individual file.
std::int64_t lastScanRecord(const PafFiles& individuals) {
  double highest = std::floor(individuals.highestRin());
  double last = std::clamp(highest + 1, 0.0, static_cast<double>(kLastRinRecord));
  return std::min(static_cast<std::int64_t>(last), individuals.individualRecordCount());
}

// The first name as the not-found message shows it: only its first
// character in capitals.
std::string firstNameDisplay(std::string_view firstName) {
  if (firstName.empty()) return "";
  return displayNameCase(firstName.substr(0, 1)) + std::string(firstName.substr(1));
}

class NameSearch {
 public:
  NameSearch(Console& console, const SearchFiles& files, std::string_view lastName,
             std::string_view firstName)
      : console_(console),
        files_(files),
        lastKey_(foldNameCase(lastName)),
        firstKey_(foldNameCase(firstName)),
        lastDisplay_(displayNameCase(lastName)),
        firstDisplay_(firstNameDisplay(firstName)) {}

  std::optional<SelectedIndividual> run() {
    if (!findRecords()) {
      showNameNotFound();
      return std::nullopt;
    }
    showSearching(console_);
    return scanForCandidates(kFirstIndividualRecord);
  }

 private:
  bool findRecords() {
    std::optional<std::int64_t> surname = findNameRecord(files_.names, lastKey_);
    if (!surname) return false;
    surnameRecord_ = *surname;
    if (firstKey_.empty()) return true;
    firstNameRecord_ = findNameRecord(files_.names, firstKey_);
    return firstNameRecord_.has_value();
  }

  bool isCandidate(const IndividualRecord& record) const {
    if (recordOfLink(record.surname()) != surnameRecord_) return false;
    return !firstNameRecord_ || recordOfLink(record.givenName(1)) == *firstNameRecord_;
  }

  // Offers every candidate from the record on, in RIN order, until one is
  // confirmed or the user quits.
  std::optional<SelectedIndividual> scanForCandidates(std::int64_t fromRecord) {
    std::int64_t last = lastScanRecord(files_.individuals);
    for (std::int64_t i = fromRecord; i <= last; ++i) {
      IndividualRecord record = files_.individuals.individualAtRecord(i);
      if (!isCandidate(record)) continue;
      Rin rin = static_cast<Rin>(i - 1);
      CandidateTexts texts = gatherCandidate(files_.names, record);
      switch (showCandidate(console_, rin, texts, SearchPath::ByName)) {
        case CandidateAnswer::Confirmed:
          return SelectedIndividual{rin, texts.displayName()};
        case CandidateAnswer::Continue:
          break;
        case CandidateAnswer::SearchAgain:
          return std::nullopt;
      }
    }
    showNameNotFound();
    return std::nullopt;
  }

  void showNameNotFound() {
    console_.moveTo(kMessageRow, kMessageColumn);
    console_.print(std::string(40, ' '));
    console_.endLine();
    console_.moveTo(kMessageRow, kMessageColumn);
    console_.print(lastDisplay_ + ", " + firstDisplay_ + " not found.");
    console_.endLine();
  }

  Console& console_;
  const SearchFiles& files_;
  std::string lastKey_;
  std::string firstKey_;
  std::string lastDisplay_;
  std::string firstDisplay_;
  std::int64_t surnameRecord_ = 0;
  std::optional<std::int64_t> firstNameRecord_;
};

}  // namespace

bool sortsAbove(std::string_view text, std::string_view other) {
  return std::lexicographical_compare(other.begin(), other.end(), text.begin(), text.end(),
                                      [](char a, char b) {
                                        return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
                                      });
}

std::optional<std::int64_t> findNameRecord(const PafFiles& names, std::string_view key) {
  const std::int64_t recordCount = names.nameRecordCount();
  NameRecord root = names.nameAtRecord(kRootRecord);
  Link link = sortsAbove(key, kRootKey) ? root.higher() : root.lower();
  for (std::int64_t steps = 0; steps < recordCount; ++steps) {
    std::int64_t record = recordOfLink(link);
    if (link == 0 || record > recordCount) return std::nullopt;
    NameRecord node = names.nameAtRecord(record);
    std::string text = foldNameCase(trimNameText(node.text()));
    if (key == text) return record;
    link = sortsAbove(key, text) ? node.higher() : node.lower();
  }
  return std::nullopt;
}

std::optional<SelectedIndividual> searchByName(Console& console, const SearchFiles& files,
                                               std::string_view lastName, std::string_view firstName) {
  return NameSearch(console, files, lastName, firstName).run();
}

}  // namespace trevol
