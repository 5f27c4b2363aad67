// The record readers on damaged files: records cut in the middle, headers
// that hold no usable number, a name file whose header is not a number.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "paf/names.h"
#include "paf/paf_files.h"
#include "testing/raw_records.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

namespace raw = testing::raw;

class HostileRecords : public ::testing::Test {
 protected:
  PafFiles open() {
    return PafFiles(files_, {dir_.file("indiv2.dat"), dir_.file("marr2.dat"), dir_.file("name2.dat")});
  }

  testing::TempDir dir_;
  FileSystem files_;
};

TEST_F(HostileRecords, ARecordCutInTheMiddleReadsItsBytesAndZerosAfterThem) {
  std::string person = raw::individual({.surname = 7, .given = 9, .ownFamily = 3, .parentsFamily = 4});
  dir_.write("indiv2.dat", raw::header(kIndividualRecordLength, "1") + person.substr(0, 77));
  dir_.write("marr2.dat", std::string(kFamilyRecordLength, '\0') + raw::family(40000, 2).substr(0, 3));
  dir_.write("name2.dat", "");
  PafFiles paf = open();
  IndividualRecord cut = paf.individual(1);
  EXPECT_EQ(cut.surname(), 7);
  EXPECT_EQ(cut.givenName(1), 9);
  // Byte 77 is there, byte 78 and the parents' family are not.
  EXPECT_EQ(cut.ownFamily(), 3);
  EXPECT_EQ(cut.parentsFamily(), 0);
  FamilyRecord family = paf.family(1);
  EXPECT_EQ(family.husband(), 40000);
  EXPECT_EQ(family.wife(), 2);  // only the low byte of the wife is there
}

TEST_F(HostileRecords, AHighestRinIsAlwaysAFiniteNumberWhateverTheHeaderHolds) {
  struct Case {
    const char* header;
    double highest;
  };
  const Case cases[] = {
      {"0", 0},       {"-7", -7},       {"SMITH", 0},
      {"", 0},        {"nan", 0},       {"inf", 0},
      {"1e999", 0},   {"1e308", 1e308}, {"9999999999", 9999999999.0},
      {"12.5", 12.5},
  };
  dir_.write("marr2.dat", "");
  dir_.write("name2.dat", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("header '") + c.header + "'");
    dir_.write("indiv2.dat", raw::header(kIndividualRecordLength, c.header));
    double highest = open().highestRin();
    EXPECT_TRUE(std::isfinite(highest));
    EXPECT_EQ(highest, c.highest);
  }
}

TEST_F(HostileRecords, NameLinkZeroIsNoTextWhateverTheNameHeaderHolds) {
  dir_.write("indiv2.dat", "");
  dir_.write("marr2.dat", "");
  for (const char* header : {" 12", "SMITH", "0", "-5", ""}) {
    SCOPED_TRACE(std::string("header '") + header + "'");
    dir_.write("name2.dat", raw::header(kNameRecordLength, header) + raw::name(0, "", 0) + raw::name(0, "JONES", 0));
    PafFiles paf = open();
    EXPECT_EQ(readNameText(paf, 0), "");
    EXPECT_EQ(readNameText(paf, 2), "JONES");
  }
}

}  // namespace
}  // namespace trevol
