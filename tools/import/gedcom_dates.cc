#include "tools/import/gedcom_dates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "paf/dates.h"

namespace trevol::gedcom {
namespace {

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

ConvertedDate outcomeOnly(DateOutcome outcome) { return {PafDate{}, outcome, false, {}}; }

ConvertedDate stored(const SimpleDate& date, DateQualifier qualifier) {
  if (date.year < 1 || static_cast<unsigned>(date.year) > kLargestStoredYear ||
      static_cast<unsigned>(date.dualOffset) > kLargestDualOffset)
    return outcomeOnly(DateOutcome::CannotHold);
  PafDateFields fields{static_cast<unsigned>(date.year), static_cast<unsigned>(date.month),
                       static_cast<unsigned>(date.day), qualifier, static_cast<unsigned>(date.dualOffset)};
  return {packPafDate(fields), isShownYear(fields.year) ? DateOutcome::Stored : DateOutcome::StoredUnshown, false, {}};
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

ConvertedDate notRecognised() { return outcomeOnly(DateOutcome::NotRecognised); }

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

ConvertedDate convertWords(const std::vector<std::string>& words) {
  if (words.empty()) return notRecognised();
  const std::string& first = words.front();
  if (first == "BET") return convertRange(words);
  auto rest = dateWords(words, first);
  auto date = rest ? simpleDate(*rest) : std::nullopt;
  if (!date) return notRecognised();
  return stored(*date, qualifierOf(first));
}

enum class Calendar { Gregorian, Julian, Other };

// Takes the calendar escapes (GEDCOM 5.5's "@#DJULIAN@", 7.0's "JULIAN")
// out of the words, wherever a date of a range or period begins: the
// calendar they name, Other when two differ or one is neither Gregorian
// nor Julian.
Calendar takeCalendars(std::vector<std::string>& words) {
  static constexpr std::string_view kOtherCalendars[] = {"HEBREW", "FRENCH_R"};
  bool julian = false;
  bool gregorian = false;
  bool other = false;
  std::erase_if(words, [&](const std::string& word) {
    // Only words of these first letters can name a calendar; most words of
    // a date are looked at no further.
    if (word.empty() || (word[0] != '@' && word[0] != 'G' && word[0] != 'J' && word[0] != 'H' && word[0] != 'F'))
      return false;
    if (word == "@#DGREGORIAN@" || word == "GREGORIAN") {
      gregorian = true;
      return true;
    }
    if (word == "@#DJULIAN@" || word == "JULIAN") {
      julian = true;
      return true;
    }
    if (word.starts_with("@#") ||
        std::find(std::begin(kOtherCalendars), std::end(kOtherCalendars), word) != std::end(kOtherCalendars))
      other = true;
    return false;
  });
  if (other || (julian && gregorian)) return Calendar::Other;
  return julian ? Calendar::Julian : Calendar::Gregorian;
}

bool isBeforeChrist(const std::vector<std::string>& words) {
  static constexpr std::string_view kMarks[] = {"BC", "B.C.", "BCE", "B.C.E.", "(B.C.)"};
  return std::any_of(words.begin(), words.end(), [](const std::string& word) {
    return !word.empty() && (word[0] == 'B' || word[0] == '(') &&
           std::find(std::begin(kMarks), std::end(kMarks), word) != std::end(kMarks);
  });
}

// The way people write dates, in the words GEDCOM gives them: English month
// names full or short, ordinal day numbers and ISO dates.

bool isWeekday(std::string_view word) {
  static constexpr std::string_view kDays[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY",
                                               "SUNDAY", "MON",     "TUE",       "TUES",     "WED",    "THU",
                                               "THUR",   "THURS",   "FRI",       "SAT",      "SUN"};
  return std::find(std::begin(kDays), std::end(kDays), word) != std::end(kDays);
}

// "NOVEMBER" or "SEPT" as GEDCOM's "NOV" or "SEP"; empty for no month name.
std::string_view monthOfName(std::string_view word) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"JANUARY", "JAN"}, {"FEBRUARY", "FEB"}, {"MARCH", "MAR"},    {"APRIL", "APR"},
      {"JUNE", "JUN"},    {"JULY", "JUL"},     {"AUGUST", "AUG"},   {"SEPTEMBER", "SEP"},
      {"SEPT", "SEP"},    {"OCTOBER", "OCT"},  {"NOVEMBER", "NOV"}, {"DECEMBER", "DEC"}};
  for (const auto& [name, month] : kNames) {
    if (word == name) return month;
  }
  return monthNumber(word) != 0 ? word : std::string_view();
}

bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "9TH", "1ST", "22ND", "3RD".
bool isOrdinal(std::string_view word) {
  static constexpr std::string_view kEndings[] = {"ST", "ND", "RD", "TH"};
  return word.size() > 2 && std::any_of(std::begin(kEndings), std::end(kEndings), [&](std::string_view ending) {
           return word.ends_with(ending) && allDigits(word.substr(0, word.size() - 2));
         });
}

// An ordinal is a day, of two digits at most and only beside its month
// ("9th November", "June 5th"); anything else stays a word, and no year
// is made of it.
bool isDayOfAMonth(const std::vector<std::string>& words, std::size_t i) {
  auto isMonthAt = [&](std::size_t j) { return j < words.size() && monthNumber(words[j]) != 0; };
  return isOrdinal(words[i]) && words[i].size() <= 4 && (isMonthAt(i + 1) || (i > 0 && isMonthAt(i - 1)));
}

bool namesAMonth(const std::vector<std::string>& words) {
  return std::any_of(words.begin(), words.end(), [](const std::string& word) { return monthNumber(word) != 0; });
}

// "2000-05-20" or "2000-05" as GEDCOM's words; nothing for anything else.
std::optional<std::vector<std::string>> isoDate(std::string_view word) {
  static constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (word.size() != 7 && word.size() != 10) return std::nullopt;
  if (word[4] != '-' || (word.size() == 10 && word[7] != '-')) return std::nullopt;
  std::string_view year = word.substr(0, 4);
  std::string_view month = word.substr(5, 2);
  std::string_view day = word.size() == 10 ? word.substr(8, 2) : std::string_view();
  if (!allDigits(year) || !allDigits(month) || (word.size() == 10 && !allDigits(day))) return std::nullopt;
  int monthValue = (month[0] - '0') * 10 + (month[1] - '0');
  if (monthValue < 1 || monthValue > 12) return std::nullopt;
  std::vector<std::string> words;
  if (!day.empty()) words.emplace_back(day);
  words.emplace_back(kMonths[monthValue - 1]);
  words.emplace_back(year);
  return words;
}

bool isDayNumber(std::string_view word) { return allDigits(word) && word.size() <= 2; }

// The words of a date as people write it, as GEDCOM writes them: commas and
// the full stops of short names gone, weekdays and "OF" left out, month
// names short, ordinals plain, a month before its day put after it.
std::vector<std::string> gedcomWords(std::string_view text) {
  std::string blanked(text);
  std::replace(blanked.begin(), blanked.end(), ',', ' ');
  std::vector<std::string> words;
  for (std::string word : upperWords(blanked)) {
    while (!word.empty() && word.back() == '.') word.pop_back();
    if (word.empty() || word == "OF" || isWeekday(word)) continue;
    if (auto iso = isoDate(word)) {
      words.insert(words.end(), iso->begin(), iso->end());
    } else if (std::string_view month = monthOfName(word); !month.empty()) {
      words.emplace_back(month);
    } else {
      words.push_back(std::move(word));
    }
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (isDayOfAMonth(words, i)) words[i].resize(words[i].size() - 2);
  }
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (monthNumber(words[i]) != 0 && isDayNumber(words[i + 1]) && (i == 0 || !isDayNumber(words[i - 1])))
      std::swap(words[i], words[i + 1]);
  }
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

}  // namespace

ConvertedDate convertGedcomDate(std::string_view text) {
  std::vector<std::string> words = upperWords(text);
  if (words.empty()) return {};
  Calendar calendar = takeCalendars(words);
  if (calendar == Calendar::Other) return notRecognised();
  if (isBeforeChrist(words)) return outcomeOnly(DateOutcome::BeforeChrist);
  ConvertedDate converted = convertWords(words);
  if (converted.outcome == DateOutcome::NotRecognised) {
    std::vector<std::string> written = gedcomWords(text);
    takeCalendars(written);
    // Read so, a date names its month: a number alone is no year there.
    if (written != words && namesAMonth(written)) {
      ConvertedDate read = convertWords(written);
      if (read.outcome != DateOutcome::NotRecognised) {
        converted = read;
        converted.readAs = joined(written);
      }
    }
  }
  bool stored = converted.outcome == DateOutcome::Stored || converted.outcome == DateOutcome::StoredUnshown;
  converted.julian = calendar == Calendar::Julian && stored;
  return converted;
}

}  // namespace trevol::gedcom
