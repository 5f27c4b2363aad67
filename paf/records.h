#pragma once
// The record layouts of the PAF data files, as far as the program reads
// them. Field positions are the 1-based byte positions of the layouts.
// Every 16-bit RIN and link is taken as unsigned; 0 means none.

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace trevol {

inline constexpr std::size_t kIndividualRecordLength = 92;
inline constexpr std::size_t kFamilyRecordLength = 28;
inline constexpr std::size_t kNameRecordLength = 21;
inline constexpr std::size_t kNameTextLength = 17;

using Rin = std::uint16_t;
using Link = std::uint16_t;

// RINs and links are 16-bit numbers: the highest of each, and how many RINs
// there are with 0, which names nobody (the size of a table by RIN).
inline constexpr Rin kLargestRin = std::numeric_limits<Rin>::max();
inline constexpr Link kLargestLink = std::numeric_limits<Link>::max();
inline constexpr std::size_t kRinCount = std::size_t{kLargestRin} + 1;

// The highest RIN to read an individual file up to, from the number its
// header holds (bytes 2-11 of record 1): the whole part of that number, 0
// for a number below 1, and never more than a RIN can be, whatever the
// header says.
inline Rin usableHighestRin(double headerNumber) {
  if (!(headerNumber >= 1)) return 0;
  if (headerNumber >= kLargestRin) return kLargestRin;
  return static_cast<Rin>(headerNumber);
}

// The four stored bytes of a date, b1 first.
using PafDate = std::array<std::uint8_t, 4>;

// Little-endian 16-bit field at 1-based byte position `position`.
inline std::uint16_t fieldAt(std::span<const std::uint8_t> bytes, std::size_t position) {
  return static_cast<std::uint16_t>(bytes[position - 1] | (bytes[position] << 8));
}

inline PafDate dateAt(std::span<const std::uint8_t> bytes, std::size_t position) {
  return PafDate{bytes[position - 1], bytes[position], bytes[position + 1], bytes[position + 2]};
}

// One place: four name links, level 1 first.
using PlaceLinks = std::array<Link, 4>;

inline PlaceLinks placeAt(std::span<const std::uint8_t> bytes, std::size_t position) {
  return PlaceLinks{fieldAt(bytes, position), fieldAt(bytes, position + 2), fieldAt(bytes, position + 4),
                    fieldAt(bytes, position + 6)};
}

struct IndividualRecord {
  std::array<std::uint8_t, kIndividualRecordLength> bytes{};

  Link surname() const { return fieldAt(bytes, 1); }
  Link givenName(int n) const { return fieldAt(bytes, 3 + 2 * static_cast<std::size_t>(n - 1)); }  // n = 1..3
  unsigned char sex() const { return bytes[10]; }
  PafDate birthDate() const { return dateAt(bytes, 12); }
  PlaceLinks birthPlace() const { return placeAt(bytes, 16); }
  PafDate christeningDate() const { return dateAt(bytes, 24); }
  PlaceLinks christeningPlace() const { return placeAt(bytes, 28); }
  PafDate deathDate() const { return dateAt(bytes, 36); }
  PlaceLinks deathPlace() const { return placeAt(bytes, 40); }
  PafDate burialDate() const { return dateAt(bytes, 48); }
  PlaceLinks burialPlace() const { return placeAt(bytes, 52); }
  // The family in which this individual is a spouse.
  Link ownFamily() const { return fieldAt(bytes, 77); }
  // The family of this individual's parents.
  Link parentsFamily() const { return fieldAt(bytes, 79); }
};

struct FamilyRecord {
  std::array<std::uint8_t, kFamilyRecordLength> bytes{};

  Rin husband() const { return fieldAt(bytes, 1); }
  Rin wife() const { return fieldAt(bytes, 3); }
  PafDate marriageDate() const { return dateAt(bytes, 7); }
  PlaceLinks marriagePlace() const { return placeAt(bytes, 11); }
};

struct NameRecord {
  std::array<std::uint8_t, kNameRecordLength> bytes{};

  // The subtree of names that sort before this one.
  Link lower() const { return fieldAt(bytes, 1); }
  // The 17 stored characters, filler included: as a copy, or in place.
  std::string text() const { return std::string(storedText()); }
  std::string_view storedText() const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + 2, kNameTextLength);
  }
  // The subtree of names that sort after this one.
  Link higher() const { return fieldAt(bytes, 20); }
};

// Record numbers: RIN r is record r + 1 of the individual file; link n is
// record n + 1 of its file. Record 1 of each file is the header.
inline std::int64_t recordOfRin(Rin rin) { return static_cast<std::int64_t>(rin) + 1; }
inline std::int64_t recordOfLink(Link link) { return static_cast<std::int64_t>(link) + 1; }

// Whether a link names a record of a file of `recordCount` records: link 0
// names nothing, and neither does a link past the last record.
inline bool linkInRange(Link link, std::int64_t recordCount) { return link != 0 && recordOfLink(link) <= recordCount; }

}  // namespace trevol
