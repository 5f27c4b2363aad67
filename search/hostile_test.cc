// The search screen on damaged databases: a missing or empty name file, an
// individual file shorter than its header says, a header without a usable
// highest RIN, a name tree whose root links nowhere. Every search ends at
// a screen (a candidate, the name-not-found message, the range error) or
// with a failure for the error handler.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/failure.h"
#include "search/search_screen.h"
#include "core/step_numbers.h"
#include "testing/raw_records.h"
#include "testing/session_fixture.h"

namespace trevol {
namespace {

namespace raw = testing::raw;
using testing::trimmedRow;

// Names: link 2 "SMITH", the only node below the root (link 1), and
// link 3 "John", reached by no tree link (only first names are looked up
// through it, and these searches type none).
std::string nameFile() {
  return raw::header(kNameRecordLength, " 3") + raw::name(2, "", 0) + raw::name(0, "SMITH", 0) +
         raw::name(0, "John", 0);
}

// Individuals 1 to 3, all SMITH; the header says how many there are.
std::string individualFile(std::string_view highest, int people = 3) {
  std::string bytes = raw::header(kIndividualRecordLength, highest);
  for (int i = 0; i < people; ++i) bytes += raw::individual({.surname = 2, .given = 3});
  return bytes;
}

class HostileSearch : public ::testing::Test, protected testing::SessionFixture {
 protected:
  HostileSearch() { useTempDirAsPafDirectory(); }

  std::optional<SelectedIndividual> run() {
    std::optional<SelectedIndividual> chosen = selectIndividual(context_, SearchRole::Ancestor);
    EXPECT_EQ(console_.backend().keysLeft(), 0u) << "keys left over; screen:\n" << console_.screen().text();
    return chosen;
  }
  // Searches SMITH and declines every candidate until the scan ends.
  void searchSmithDecliningAll(int candidates) {
    console_.typeLine("").typeLine("SMITH").typeLine("");
    for (int i = 0; i < candidates; ++i) console_.press("NC");
    console_.press("Q");
  }
  const ScreenModel& lastWait() const { return console_.atWait(console_.waitCount() - 1); }

};

TEST_F(HostileSearch, AMissingNameFileIsAFailureOfOpeningIt) {
  dir_.write("indiv2.dat", individualFile("3"));
  console_.typeLine("1");
  try {
    run();
    FAIL() << "the search went on without a name file";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kFileNotFound);
    EXPECT_EQ(failure.step(), step_number::kSearchOpenNames);
  }
}

TEST_F(HostileSearch, TheScanStopsAtTheEndOfAnIndividualFileShorterThanItsHeaderSays) {
  // The header promises 30000 individuals; three are there.
  dir_.write("indiv2.dat", individualFile("30000"));
  dir_.write("name2.dat", nameFile());
  searchSmithDecliningAll(3);
  EXPECT_FALSE(run().has_value());
  EXPECT_EQ(trimmedRow(lastWait(), 10), "                       SMITH,  not found.");
}

TEST_F(HostileSearch, AnEmptyNameFileOrARootLinkingNowhereFindsNoName) {
  const std::string roots[] = {
      "",                                                                       // empty file
      raw::header(kNameRecordLength, " 3"),                                     // header alone
      raw::header(kNameRecordLength, " 3") + raw::name(0xFFFF, "", 0xFFFF),     // root past the end
      raw::header(kNameRecordLength, " 3") + raw::name(1, "", 1),               // root links to itself
  };
  for (const std::string& names : roots) {
    SCOPED_TRACE("name file of " + std::to_string(names.size()) + " bytes");
    dir_.write("indiv2.dat", individualFile("3"));
    dir_.write("name2.dat", names);
    searchSmithDecliningAll(0);
    EXPECT_FALSE(run().has_value());
    EXPECT_EQ(trimmedRow(lastWait(), 10), "                       SMITH,  not found.");
  }
}

TEST_F(HostileSearch, AHeaderWithoutAUsableHighestRinRejectsEveryTypedRin) {
  // A highest RIN of 0, negative or not a number: RIN 1 is out of range,
  // and the range error shows the bound as 0 (a RIN is never below it).
  const std::pair<std::string_view, std::string_view> headers[] = {
      {"0", " 0"}, {"-7", " 0"}, {"SMITH", " 0"}, {"", " 0"}};
  for (const auto& [header, bound] : headers) {
    SCOPED_TRACE(std::string("header '") + std::string(header) + "'");
    dir_.write("indiv2.dat", individualFile(header));
    dir_.write("name2.dat", nameFile());
    console_.typeLine("1").press(" ").typeLine("").typeLine("SMITH").typeLine("").press("Q");
    EXPECT_FALSE(run().has_value());
    const ScreenModel& rangeError = console_.atWait(2);  // the any-key wait after "1" and Enter
    EXPECT_EQ(trimmedRow(rangeError, 5), "                        RIN must be between 1 and " + std::string(bound))
        << rangeError.text();
    // The scan by name goes no further than the header allows either.
    EXPECT_EQ(trimmedRow(lastWait(), 10), "                       SMITH,  not found.");
  }
}

}  // namespace
}  // namespace trevol
