#include "paf/dates.h"

#include <array>
#include <string_view>

namespace trevol {
namespace {

// The last year that is shown; later years give no date at all.
constexpr unsigned kLastShownYear = 2010;

constexpr std::array<std::string_view, 13> kMonthTexts = {"",     " Jan", " Feb", " Mar", " Apr", " May", " Jun",
                                                          " Jul", " Aug", " Sep", " Oct", " Nov", " Dec"};

// Indexed by the stored qualifier: before, about, exact, after.
constexpr std::array<std::string_view, 4> kQualifierTexts = {" Bef", " Abt", "", " Aft"};

// Months 13 to 31 fit the five stored bits but name no month: they show no
// month text, while the day and the year still show.
std::string_view monthText(unsigned month) {
  return month < kMonthTexts.size() ? kMonthTexts[month] : std::string_view();
}

}  // namespace

std::string decodePafDate(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return {};
  unsigned year = bytes[0] * 16u + (bytes[1] >> 4);
  if (year == 0 || year > kLastShownYear) return {};
  unsigned month = (bytes[1] & 0x0Fu) * 2u + (bytes[2] >> 7);
  unsigned day = (bytes[2] & 0x7Cu) >> 2;
  unsigned qualifier = bytes[2] & 0x03u;
  unsigned dualOffset = bytes[3];

  std::string text(kQualifierTexts[qualifier]);
  if (day > 0) text += " " + std::to_string(day);
  text += monthText(month);
  text += " " + std::to_string(year);
  if (dualOffset > 0) text += "/" + std::to_string(year + dualOffset);
  return text;
}

}  // namespace trevol
