#pragma once
// Raw PAF record bytes, the one builder of them for tests: the writer only
// makes sound files, these make any file, down to every link of the name
// tree. Each function gives the bytes of one whole record, its fields in
// the order they stand in the record; files are their concatenation, cut
// where a test wants.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_file.h"
#include "paf/records.h"

namespace trevol::testing::raw {

inline void put16(std::string& bytes, std::size_t position, std::uint16_t value) {
  bytes[position - 1] = static_cast<char>(value & 0xFF);
  bytes[position] = static_cast<char>(value >> 8);
}

// Record 1 of indiv2.dat or name2.dat: bytes 2-11 (name2.dat: from byte 2
// on) hold the given text.
inline std::string header(std::size_t recordLength, std::string_view number) {
  std::string bytes(recordLength, ' ');
  bytes[0] = '\0';
  bytes.replace(1, std::min(number.size(), recordLength - 1), number.substr(0, recordLength - 1));
  return bytes;
}

struct Individual {
  Link surname = 0;
  Link given = 0;
  Link given2 = 0;
  char sex = 'M';
  PafDate birth{};
  PafDate christening{};
  Link ownFamily = 0;
  Link parentsFamily = 0;
};

inline void putDate(std::string& bytes, std::size_t position, const PafDate& date) {
  for (std::size_t i = 0; i < 4; ++i) bytes[position - 1 + i] = static_cast<char>(date[i]);
}

inline std::string individual(const Individual& person) {
  namespace field = individual_field;
  std::string bytes(kIndividualRecordLength, '\0');
  put16(bytes, field::kSurname, person.surname);
  put16(bytes, field::kGivenNames, person.given);
  put16(bytes, field::kGivenNames + 2, person.given2);
  bytes[field::kSex - 1] = person.sex;
  putDate(bytes, field::kBirth.date, person.birth);
  putDate(bytes, field::kChristening.date, person.christening);
  put16(bytes, field::kOwnFamily, person.ownFamily);
  put16(bytes, field::kParentsFamily, person.parentsFamily);
  return bytes;
}

inline std::string family(Rin husband, Rin wife) {
  std::string bytes(kFamilyRecordLength, '\0');
  put16(bytes, family_field::kHusband, husband);
  put16(bytes, family_field::kWife, wife);
  return bytes;
}

inline std::string name(Link lower, std::string_view text, Link higher) {
  std::string bytes(kNameRecordLength, ' ');
  put16(bytes, name_field::kLower, lower);
  bytes.replace(name_field::kText - 1, std::min<std::size_t>(text.size(), kNameTextLength),
                text.substr(0, kNameTextLength));
  put16(bytes, name_field::kHigher, higher);
  return bytes;
}

// One index record: the number as a little-endian IEEE double, then RIN
// and family link.
inline std::string indexRecord(double ahnentafel, Rin rin, Link family) {
  std::string bytes(12, '\0');
  auto bits = std::bit_cast<std::uint64_t>(ahnentafel);
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  put16(bytes, 9, rin);
  put16(bytes, 11, family);
  return bytes;
}

// An index file of the records, in the order given.
inline std::string indexFile(const std::vector<IndexRecord>& records) {
  std::string bytes;
  for (const IndexRecord& r : records) bytes += indexRecord(r.ahnentafel, r.rin, r.family);
  return bytes;
}

}  // namespace trevol::testing::raw
