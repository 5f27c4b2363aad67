// The index builder on damaged databases: files shorter than their headers
// say, records cut in the middle, empty or missing family files, headers
// whose highest RIN is no usable number, links past the end. The build ends
// with an index of what can be read, or with a failure for the error
// handler; it never reads outside the files or runs on.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "index/index_build_screen.h"
#include "index/index_file.h"
#include "core/numbers.h"
#include "platform/failure.h"
#include "core/step_numbers.h"
#include "testing/raw_records.h"
#include "testing/session_fixture.h"

namespace trevol {
namespace {

namespace raw = testing::raw;

std::string indexOf(const std::vector<IndexRecord>& records) { return raw::indexFile(records); }

std::string describe(const std::string& index) {
  std::string text;
  for (std::size_t at = 0; at + 12 <= index.size(); at += 12) {
    IndexRecord r = decodeIndexRecord(std::span(reinterpret_cast<const std::uint8_t*>(index.data()) + at, 12));
    text += "  n=" + std::to_string(r.ahnentafel) + " rin=" + std::to_string(r.rin) +
            " family=" + std::to_string(r.family) + "\n";
  }
  return text;
}

class HostileIndexBuild : public ::testing::Test, protected testing::SessionFixture {
 protected:
  HostileIndexBuild() { useTempDirAsPafDirectory(); }

  // Builds with the answers typed one line each; gives the failure the
  // build ended with, if any.
  std::optional<Failure> build(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) console_.typeLine(answer);
    try {
      buildIndex(context_);
    } catch (const Failure& failure) {
      files_.closeAll();
      return failure;
    }
    EXPECT_EQ(console_.backend().keysLeft(), 0u) << "not every answer was asked for";
    return std::nullopt;
  }

  void expectIndex(const std::vector<IndexRecord>& expected) {
    std::string actual = dir_.read("trevol.idx");
    EXPECT_TRUE(actual == indexOf(expected)) << "index holds:\n" << describe(actual) << "expected:\n"
                                             << describe(indexOf(expected));
  }
};

// A base (RIN 1) whose parents' family 1 holds RINs 2 and 3; the father's
// parents are family 2 (RINs 4 and 5).
std::string threeGenerations(std::string_view highest = "5") {
  return raw::header(kIndividualRecordLength, highest) + raw::individual({.parentsFamily = 1}) +
         raw::individual({.ownFamily = 1, .parentsFamily = 2}) + raw::individual({.sex = 'F', .ownFamily = 1}) +
         raw::individual({.ownFamily = 2}) + raw::individual({.sex = 'F', .ownFamily = 2});
}

std::string twoFamilies() {
  return std::string(kFamilyRecordLength, '\0') + raw::family(2, 3) + raw::family(4, 5);
}

const std::vector<IndexRecord> kThreeGenerations = {{1, 1, 0}, {2, 2, 1}, {3, 3, 1}, {4, 4, 2}, {5, 5, 2}};

TEST_F(HostileIndexBuild, ReadsWhatTheFilesHoldAndTakesMissingBytesAsZero) {
  struct Case {
    const char* name;
    std::string individuals;
    std::string families;
    std::vector<IndexRecord> expected;
  };
  std::string whole = threeGenerations();
  const std::size_t father = 2 * kIndividualRecordLength;  // where the father's record starts
  const Case cases[] = {
      {"a sound database", whole, twoFamilies(), kThreeGenerations},
      // The header promises five individuals; the father's record and all
      // after it are missing, so he has no parents.
      {"individual file shorter than its header says", whole.substr(0, father), twoFamilies(),
       {{1, 1, 0}, {2, 2, 1}, {3, 3, 1}}},
      // The father's record ends before his parents' family link.
      {"individual record cut before bytes 79-80", whole.substr(0, father + 78), twoFamilies(),
       {{1, 1, 0}, {2, 2, 1}, {3, 3, 1}}},
      {"empty family file", whole, "", {{1, 1, 0}}},
      // Family 2 is cut after its husband: the wife reads as 0.
      {"family record cut after the husband", whole, twoFamilies().substr(0, 2 * kFamilyRecordLength + 2),
       {{1, 1, 0}, {2, 2, 1}, {3, 3, 1}, {4, 4, 2}}},
      {"family file of the header alone", whole, std::string(kFamilyRecordLength, '\0'), {{1, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write("indiv2.dat", c.individuals);
    dir_.write("marr2.dat", c.families);
    EXPECT_FALSE(build({"", "10"}).has_value());
    expectIndex(c.expected);
  }
}

TEST_F(HostileIndexBuild, LinksPastTheEndAndAbove32767ReadAsNoRecord) {
  // The base's parents' family link 40000 lies far past the end of a
  // family file of two families; the father's RIN 60000 lies past the end
  // of the individual file. Both read as zeros: nobody further is added.
  dir_.write("indiv2.dat", raw::header(kIndividualRecordLength, "2") + raw::individual({.parentsFamily = 2}) +
                               raw::individual({.parentsFamily = 40000}));
  dir_.write("marr2.dat", std::string(kFamilyRecordLength, '\0') + raw::family(0, 0) + raw::family(60000, 2));
  EXPECT_FALSE(build({"", "10"}).has_value());
  expectIndex({{1, 1, 0}, {2, 60000, 2}, {3, 2, 2}});
}

TEST_F(HostileIndexBuild, APedigreeLoopThroughTheChildEndsAtTheGenerationBound) {
  // The base is the husband of his own parents' family.
  dir_.write("indiv2.dat", raw::header(kIndividualRecordLength, "1") + raw::individual({.parentsFamily = 1}));
  dir_.write("marr2.dat", std::string(kFamilyRecordLength, '\0') + raw::family(1, 0));
  EXPECT_FALSE(build({"", "4"}).has_value());
  expectIndex({{1, 1, 0}, {2, 1, 1}, {4, 1, 1}, {8, 1, 1}});
}

TEST_F(HostileIndexBuild, AMissingFamilyFileFailsBeforeTheOldIndexIsTouched) {
  dir_.write("indiv2.dat", threeGenerations());
  std::string old = indexOf(kThreeGenerations);
  dir_.write("trevol.idx", old);
  std::optional<Failure> failure = build({});
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), error_code::kFileNotFound);
  EXPECT_EQ(failure->step(), step_number::kBuildOpenFamilies);
  EXPECT_EQ(dir_.read("trevol.idx"), old);
}

TEST_F(HostileIndexBuild, AHeaderWithoutAUsableHighestRinAcceptsOnlyTheDefaultBaseRin) {
  // Whatever the header says, an empty answer still builds the index of
  // RIN 1, and a typed RIN is never taken beyond what a RIN can be.
  struct Case {
    const char* header;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {"0", {"1", "", "10"}},          {"-7", {"1", "", "10"}},
      {"SMITH", {"1", "", "10"}},      {"", {"1", "", "10"}},
      {"1e308", {"65536", "1", "10"}}, {"9999999999", {"70000", "1", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("header '") + c.header + "'");
    std::string individuals = threeGenerations();
    individuals.replace(0, kIndividualRecordLength, raw::header(kIndividualRecordLength, c.header));
    dir_.write("indiv2.dat", individuals);
    dir_.write("marr2.dat", twoFamilies());
    std::size_t secondAnswer = console_.waitCount() + c.answers[0].size() + 1;
    EXPECT_FALSE(build(c.answers).has_value());
    expectIndex(kThreeGenerations);
    // The line above the prompt asking again gives the range it takes.
    const ScreenModel& asked = console_.atWait(secondAnswer);
    const std::string range = testing::trimmedRow(asked, asked.row() - 1);
    if (numberValue(c.header) < 1) {
      EXPECT_EQ(range, std::string(14, ' ') + "The base RIN is 1: press <ENTER>.");
    } else {
      EXPECT_EQ(range, std::string(14, ' ') + "The base RIN is a whole number from 1 to 65535.");
    }
  }
}

TEST_F(HostileIndexBuild, AnIndividualFileOfTheHeaderAloneGivesTheBaseAlone) {
  dir_.write("indiv2.dat", raw::header(kIndividualRecordLength, "3"));
  dir_.write("marr2.dat", twoFamilies());
  EXPECT_FALSE(build({"", "10"}).has_value());
  expectIndex({{1, 1, 0}});
}

}  // namespace
}  // namespace trevol
