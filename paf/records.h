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
#include <tuple>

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

// One place: four name links, level 1 first.
using PlaceLinks = std::array<Link, 4>;
inline constexpr std::size_t kPlaceLevels = std::tuple_size_v<PlaceLinks>;

// Where each field lies: the 1-based byte position of its first byte, the
// one table both the readers below and the writer place fields by.
struct EventFields {
  std::size_t date;   // four bytes
  std::size_t place;  // four name links
};

namespace individual_field {
inline constexpr std::size_t kSurname = 1;
inline constexpr std::size_t kGivenNames = 3;  // three name links, the first given name first
inline constexpr std::size_t kGivenNameCount = 3;
inline constexpr std::size_t kSex = 11;
inline constexpr EventFields kBirth{12, 16};
inline constexpr EventFields kChristening{24, 28};
inline constexpr EventFields kDeath{36, 40};
inline constexpr EventFields kBurial{48, 52};
inline constexpr std::size_t kOwnFamily = 77;
inline constexpr std::size_t kParentsFamily = 79;
}  // namespace individual_field

namespace family_field {
inline constexpr std::size_t kHusband = 1;
inline constexpr std::size_t kWife = 3;
inline constexpr EventFields kMarriage{7, 11};
}  // namespace family_field

namespace name_field {
inline constexpr std::size_t kLower = 1;
inline constexpr std::size_t kText = 3;
inline constexpr std::size_t kHigher = 20;
}  // namespace name_field

// The header of the individual file (record 1): the highest RIN as decimal
// text in the ten bytes from this position on. The name file's header
// holds its number of records there too.
inline constexpr std::size_t kHeaderNumberField = 2;
inline constexpr std::size_t kHeaderNumberWidth = 10;

// Little-endian 16-bit field at 1-based byte position `position`.
inline std::uint16_t fieldAt(std::span<const std::uint8_t> bytes, std::size_t position) {
  return static_cast<std::uint16_t>(bytes[position - 1] | (bytes[position] << 8));
}

inline PafDate dateAt(std::span<const std::uint8_t> bytes, std::size_t position) {
  return PafDate{bytes[position - 1], bytes[position], bytes[position + 1], bytes[position + 2]};
}

inline PlaceLinks placeAt(std::span<const std::uint8_t> bytes, std::size_t position) {
  return PlaceLinks{fieldAt(bytes, position), fieldAt(bytes, position + 2), fieldAt(bytes, position + 4),
                    fieldAt(bytes, position + 6)};
}

// The same fields written: what the getters above read back.
inline void putFieldAt(std::span<std::uint8_t> bytes, std::size_t position, std::uint16_t value) {
  bytes[position - 1] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[position] = static_cast<std::uint8_t>(value >> 8);
}

inline void putDateAt(std::span<std::uint8_t> bytes, std::size_t position, const PafDate& date) {
  for (std::size_t i = 0; i < date.size(); ++i) bytes[position - 1 + i] = date[i];
}

inline void putPlaceAt(std::span<std::uint8_t> bytes, std::size_t position, const PlaceLinks& place) {
  for (std::size_t level = 0; level < place.size(); ++level) putFieldAt(bytes, position + 2 * level, place[level]);
}

struct IndividualRecord {
  std::array<std::uint8_t, kIndividualRecordLength> bytes{};

  Link surname() const { return fieldAt(bytes, individual_field::kSurname); }
  Link givenName(int n) const {  // n = 1..3
    return fieldAt(bytes, individual_field::kGivenNames + 2 * static_cast<std::size_t>(n - 1));
  }
  unsigned char sex() const { return bytes[individual_field::kSex - 1]; }
  PafDate birthDate() const { return dateAt(bytes, individual_field::kBirth.date); }
  PlaceLinks birthPlace() const { return placeAt(bytes, individual_field::kBirth.place); }
  PafDate christeningDate() const { return dateAt(bytes, individual_field::kChristening.date); }
  PlaceLinks christeningPlace() const { return placeAt(bytes, individual_field::kChristening.place); }
  PafDate deathDate() const { return dateAt(bytes, individual_field::kDeath.date); }
  PlaceLinks deathPlace() const { return placeAt(bytes, individual_field::kDeath.place); }
  PafDate burialDate() const { return dateAt(bytes, individual_field::kBurial.date); }
  PlaceLinks burialPlace() const { return placeAt(bytes, individual_field::kBurial.place); }
  // The family in which this individual is a spouse.
  Link ownFamily() const { return fieldAt(bytes, individual_field::kOwnFamily); }
  // The family of this individual's parents.
  Link parentsFamily() const { return fieldAt(bytes, individual_field::kParentsFamily); }
};

struct FamilyRecord {
  std::array<std::uint8_t, kFamilyRecordLength> bytes{};

  Rin husband() const { return fieldAt(bytes, family_field::kHusband); }
  Rin wife() const { return fieldAt(bytes, family_field::kWife); }
  PafDate marriageDate() const { return dateAt(bytes, family_field::kMarriage.date); }
  PlaceLinks marriagePlace() const { return placeAt(bytes, family_field::kMarriage.place); }
};

struct NameRecord {
  std::array<std::uint8_t, kNameRecordLength> bytes{};

  // The subtree of names that sort before this one.
  Link lower() const { return fieldAt(bytes, name_field::kLower); }
  // The 17 stored characters, filler included: as a copy, or in place.
  std::string text() const { return std::string(storedText()); }
  std::string_view storedText() const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + name_field::kText - 1, kNameTextLength);
  }
  // The subtree of names that sort after this one.
  Link higher() const { return fieldAt(bytes, name_field::kHigher); }
};

// Record numbers: RIN r is record r + 1 of the individual file; link n is
// record n + 1 of its file. Record 1 of each file is the header.
inline std::int64_t recordOfRin(Rin rin) { return static_cast<std::int64_t>(rin) + 1; }
inline std::int64_t recordOfLink(Link link) { return static_cast<std::int64_t>(link) + 1; }

// Whether a link names a record of a file of `recordCount` records: link 0
// names nothing, and neither does a link past the last record.
inline bool linkInRange(Link link, std::int64_t recordCount) { return link != 0 && recordOfLink(link) <= recordCount; }

}  // namespace trevol
