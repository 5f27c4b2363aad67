#include "paf/dates.h"

#include <array>
#include <charconv>
#include <iterator>
#include <limits>
#include <string_view>

namespace trevol {
namespace {

constexpr std::array<std::string_view, 13> kMonthTexts = {"",     " Jan", " Feb", " Mar", " Apr", " May", " Jun",
                                                          " Jul", " Aug", " Sep", " Oct", " Nov", " Dec"};

// Indexed by the stored qualifier: before, about, exact, after.
constexpr std::array<std::string_view, 4> kQualifierTexts = {" Bef", " Abt", "", " Aft"};

// Months 13 to 31 fit the five stored bits but name no month: they show no
// month text, while the day and the year still show.
std::string_view monthText(unsigned month) {
  return month < kMonthTexts.size() ? kMonthTexts[month] : std::string_view();
}

// Appends the mark and the number's digits, converted in place: every
// person a chart shows has dates.
void appendNumber(std::string& text, char mark, unsigned number) {
  char digits[std::numeric_limits<unsigned>::digits10 + 1];
  char* end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
  text += mark;
  text.append(std::begin(digits), end);
}

}  // namespace

std::string decodePafDate(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return {};
  PafDateFields date = unpackPafDate(PafDate{bytes[0], bytes[1], bytes[2], bytes[3]});
  if (!isShownYear(date.year)) return {};

  std::string text(kQualifierTexts[static_cast<std::size_t>(date.qualifier)]);
  if (date.day > 0) appendNumber(text, ' ', date.day);
  text += monthText(date.month);
  appendNumber(text, ' ', date.year);
  if (date.dualOffset > 0) appendNumber(text, '/', date.year + date.dualOffset);
  return text;
}

}  // namespace trevol
