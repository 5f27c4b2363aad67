#pragma once
// The stored PAF date: its five fields packed into four bytes and taken out
// again, and its display text.

#include <cstdint>
#include <span>
#include <string>

#include "paf/records.h"

namespace trevol {

// The last year the charts show; a later year is no date to them, whatever
// the other fields hold.
inline constexpr unsigned kLastShownYear = 2010;

// Whether the charts show a date of this year (0 is no date).
constexpr bool isShownYear(unsigned year) { return year != 0 && year <= kLastShownYear; }

// Date qualifiers as stored.
enum class DateQualifier : std::uint8_t { Before = 0, About = 1, Exact = 2, After = 3 };

// The largest value each field's bits hold.
inline constexpr unsigned kLargestStoredYear = 4095;
inline constexpr unsigned kLargestStoredMonth = 31;
inline constexpr unsigned kLargestStoredDay = 31;
inline constexpr unsigned kLargestDualOffset = 255;

// The fields of a stored date. A year of 0 is no date; months 1-12 are
// January to December, 0 no month; day 0 is no day; a dual offset above 0
// makes year + offset the second year of a dual date.
struct PafDateFields {
  unsigned year = 0;
  unsigned month = 0;
  unsigned day = 0;
  DateQualifier qualifier = DateQualifier::Exact;
  unsigned dualOffset = 0;

  bool operator==(const PafDateFields&) const = default;
};

// The fields of the four stored bytes (b1 first): year in the top twelve
// bits, then month (5), day (5), qualifier (2) and dual offset (8).
constexpr PafDateFields unpackPafDate(const PafDate& date) {
  std::uint32_t value = std::uint32_t{date[0]} << 24 | std::uint32_t{date[1]} << 16 | std::uint32_t{date[2]} << 8 |
                        std::uint32_t{date[3]};
  return PafDateFields{value >> 20, (value >> 15) & 0x1Fu, (value >> 10) & 0x1Fu,
                       static_cast<DateQualifier>((value >> 8) & 0x3u), value & 0xFFu};
}

// The four stored bytes of the fields; each field keeps only the bits it
// has (callers check the ranges above).
constexpr PafDate packPafDate(const PafDateFields& fields) {
  std::uint32_t value = (fields.year & 0xFFFu) << 20 | (fields.month & 0x1Fu) << 15 | (fields.day & 0x1Fu) << 10 |
                        (static_cast<std::uint32_t>(fields.qualifier) & 0x3u) << 8 | (fields.dualOffset & 0xFFu);
  return PafDate{static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// The display text of the four stored bytes of a date (b1 first): empty,
// or beginning with a space. An empty byte string gives empty text.
std::string decodePafDate(std::span<const std::uint8_t> bytes);
inline std::string decodePafDate(const PafDate& date) { return decodePafDate(std::span<const std::uint8_t>(date)); }

}  // namespace trevol
