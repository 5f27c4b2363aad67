#include "tools/import/gedcom_dates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "writer/paf_writer.h"

namespace trevol::gedcom {
namespace {

using writer::DateQualifier;

constexpr int kLastShownYear = 2010;
constexpr int kLargestYear = 4095;
constexpr int kLargestDualOffset = 255;

struct SimpleDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int dualOffset = 0;
};

std::vector<std::string> upperWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
      continue;
    }
    word += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::optional<int> digitsValue(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int monthNumber(std::string_view word) {
  static constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (word == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

// "1750" or "1750/51" or "1750/1751": the year and the dual offset (0 for
// a single year); nothing when the second year is not after the first.
std::optional<std::pair<int, int>> yearWithDual(std::string_view word) {
  std::size_t slash = word.find('/');
  auto year = digitsValue(word.substr(0, slash));
  if (!year) return std::nullopt;
  if (slash == std::string_view::npos) return std::pair{*year, 0};
  std::string_view second = word.substr(slash + 1);
  auto tail = digitsValue(second);
  if (!tail || second.size() > 4) return std::nullopt;
  int secondYear = *tail;
  if (second.size() < 4) {
    int scale = second.size() == 1 ? 10 : second.size() == 2 ? 100 : 1000;
    secondYear = *year - *year % scale + *tail;
    if (secondYear <= *year) secondYear += scale;
  }
  if (secondYear <= *year) return std::nullopt;
  return std::pair{*year, secondYear - *year};
}

// [day] [month] year, all of `words`; nothing when they are not that.
std::optional<SimpleDate> simpleDate(const std::vector<std::string>& words) {
  if (words.empty() || words.size() > 3) return std::nullopt;
  auto year = yearWithDual(words.back());
  if (!year) return std::nullopt;
  SimpleDate date{year->first, 0, 0, year->second};
  if (words.size() >= 2) {
    date.month = monthNumber(words[words.size() - 2]);
    if (date.month == 0) return std::nullopt;
  }
  if (words.size() == 3) {
    auto day = digitsValue(words[0]);
    if (!day || *day < 1 || *day > 31) return std::nullopt;
    date.day = *day;
  }
  return date;
}

ConvertedDate stored(const SimpleDate& date, DateQualifier qualifier) {
  if (date.year < 1 || date.year > kLargestYear || date.dualOffset > kLargestDualOffset)
    return {PafDate{}, DateOutcome::CannotHold};
  return {writer::encodePafDate(date.year, date.month, date.day, qualifier, date.dualOffset),
          date.year > kLastShownYear ? DateOutcome::StoredUnshown : DateOutcome::Stored};
}

std::vector<std::string> between(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
  return std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(from),
                                  words.begin() + static_cast<std::ptrdiff_t>(to));
}

std::size_t indexOf(const std::vector<std::string>& words, std::string_view word) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == word) return i;
  }
  return words.size();
}

ConvertedDate notRecognised() { return {PafDate{}, DateOutcome::NotRecognised}; }

// BET x AND y: about the year of x, when y is a date too.
ConvertedDate convertRange(const std::vector<std::string>& words) {
  std::size_t andAt = indexOf(words, "AND");
  if (andAt == words.size() || !simpleDate(between(words, andAt + 1, words.size()))) return notRecognised();
  auto start = simpleDate(between(words, 1, andAt));
  if (!start) return notRecognised();
  return stored(SimpleDate{start->year, 0, 0, start->dualOffset}, DateQualifier::About);
}

// The words that hold the date itself, after the keyword `first`: all of
// them without a keyword, those before TO after FROM (when what follows TO
// is a date), those before the phrase after INT. Nothing for a FROM whose
// TO is followed by no date.
std::optional<std::vector<std::string>> dateWords(const std::vector<std::string>& words, std::string_view first) {
  if (first == "FROM") {
    std::size_t toAt = indexOf(words, "TO");
    if (toAt != words.size() && !simpleDate(between(words, toAt + 1, words.size()))) return std::nullopt;
    return between(words, 1, toAt);
  }
  if (first == "INT") {
    std::size_t phraseAt = 1;
    while (phraseAt < words.size() && words[phraseAt].front() != '(') ++phraseAt;
    return between(words, 1, phraseAt);
  }
  static constexpr std::string_view kKeywords[] = {"ABT", "EST", "CAL", "BEF", "AFT", "TO"};
  if (std::find(std::begin(kKeywords), std::end(kKeywords), first) != std::end(kKeywords))
    return between(words, 1, words.size());
  return words;
}

DateQualifier qualifierOf(std::string_view first) {
  if (first == "ABT" || first == "EST" || first == "CAL") return DateQualifier::About;
  if (first == "BEF") return DateQualifier::Before;
  if (first == "AFT") return DateQualifier::After;
  return DateQualifier::Exact;
}

ConvertedDate convertWords(std::vector<std::string> words) {
  if (!words.empty() && words.front() == "@#DGREGORIAN@") words.erase(words.begin());
  if (words.empty()) return notRecognised();
  const std::string& first = words.front();
  if (first == "BET") return convertRange(words);
  auto rest = dateWords(words, first);
  auto date = rest ? simpleDate(*rest) : std::nullopt;
  if (!date) return notRecognised();
  return stored(*date, qualifierOf(first));
}

}  // namespace

ConvertedDate convertGedcomDate(std::string_view text) {
  std::vector<std::string> words = upperWords(text);
  if (words.empty()) return {};
  return convertWords(std::move(words));
}

}  // namespace trevol::gedcom
