#pragma once
// For the tests of the index build: comparing an index file with the
// records it must hold, with a failure message that lists both record by
// record, and the people of their databases.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "testing/raw_records.h"
#include "writer/paf_writer.h"

namespace trevol::testing {

// The records of index bytes, one line each; a trailing part is shown as
// such.
inline std::string describeIndex(const std::string& bytes) {
  std::ostringstream out;
  std::size_t whole = bytes.size() / kIndexRecordLength * kIndexRecordLength;
  for (std::size_t at = 0; at < whole; at += kIndexRecordLength) {
    IndexRecord r =
        decodeIndexRecord(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, kIndexRecordLength));
    out << "  " << at / kIndexRecordLength + 1 << ": n=" << r.ahnentafel << " rin=" << r.rin << " family=" << r.family
        << "\n";
  }
  if (whole != bytes.size()) out << "  and " << bytes.size() - whole << " trailing bytes\n";
  return out.str();
}

inline ::testing::AssertionResult indexHolds(const std::string& actual, const std::vector<IndexRecord>& expected) {
  std::string expectedBytes = raw::indexFile(expected);
  if (actual == expectedBytes) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "index holds:\n"
                                       << describeIndex(actual) << "expected:\n"
                                       << describeIndex(expectedBytes);
}

// A person of surname TESTER with the first given name and sex.
inline writer::Person tester(std::string given, char sex) {
  writer::Person person;
  person.surname = "TESTER";
  person.given[0] = std::move(given);
  person.sex = sex;
  return person;
}

}  // namespace trevol::testing

// The index bytes hold exactly the records.
#define EXPECT_INDEX(actual, expected) EXPECT_TRUE(::trevol::testing::indexHolds((actual), (expected)))
