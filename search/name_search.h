#pragma once
// The search by last and first name: each typed name is looked up in the
// name tree of the name file, then the individual file is scanned in RIN
// order for individuals whose surname and first given name links lead to
// the records found. Shows nothing: the search screen offers what it finds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "paf/paf_files.h"
#include "search/search_files.h"

namespace trevol {

// The record number of the name tree node whose trimmed, folded text equals
// the key, or nothing. The tree is not trusted: a link beyond the end of
// the name file, or a walk longer than the file has records (a cycle),
// ends the lookup as not found.
std::optional<std::int64_t> findNameRecord(const PafFiles& names, std::string_view key);

// Byte-wise comparison as unsigned codes; a text that is the start of the
// other sorts first.
bool sortsAbove(std::string_view text, std::string_view other);

// An individual whose names are those typed.
struct NameMatch {
  Rin rin = 0;
  IndividualRecord record;
};

// The scan for the names as typed (the first name may be empty: any first
// name), one match at a time in RIN order.
class NameScan {
 public:
  // Looks the names up in the name tree; nothing when one is not there.
  static std::optional<NameScan> start(const SearchFiles& files, std::string_view lastName, std::string_view firstName);

  // The next match after the one given last; nothing at the end of the
  // individual file or beyond the highest RIN.
  std::optional<NameMatch> next();

 private:
  NameScan(const SearchFiles& files, std::int64_t surnameRecord, std::optional<std::int64_t> firstNameRecord);
  bool matches(const IndividualRecord& record) const;

  const SearchFiles* files_;
  std::int64_t surnameRecord_;
  std::optional<std::int64_t> firstNameRecord_;
  std::int64_t nextRecord_;
  std::int64_t lastRecord_;
};

}  // namespace trevol
