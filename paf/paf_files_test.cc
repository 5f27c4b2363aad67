/*
 * Exercises the reading of individual, family and name records by 16-bit number, and the code and
 * step a failed read or open reports. The fixture puts a header record at the head of an
 * individual and a family file in a temporary directory. Most tests then write the records they
 * need, open the files and compare what is read with what was written. Records sit at their true
 * offsets with holes between them, so the highest numbers can be tested without writing the
 * records below them.
 */
#include "paf/paf_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/step_numbers.h"
#include "platform/failure.h"
#include "testing/raw_records.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

using testing::TempDir;

// Writes `bytes` at record `record` of a file of `length`-byte records,
// leaving zero bytes (a hole) before it; creates the file when absent.
void writeRecordAt(const std::string& path, std::size_t length, std::int64_t record, const std::string& bytes) {
  { std::ofstream create(path, std::ios::binary | std::ios::app); }
  // Opening for both input and output neither creates a file nor empties one. That is why the
  // append stream above has to create it first, and why records written earlier survive later
  // calls.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  // Record 1 starts at byte 0. RIN 32768 is record 32769, so with 92-byte records it starts at
  // 32768 * 92 = 3014656.
  file.seekp((record - 1) * static_cast<std::int64_t>(length));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A fatal assertion returns only from this helper; the test that called it goes on.
  ASSERT_TRUE(file.good()) << path;
}

// An individual record with the given fields set; all else zero.
std::string individualBytes(Link surname, Link ownFamily, Link parentsFamily) {
  return testing::raw::individual({.surname = surname,
                                   .sex = 'F',
                                   .birth = {0x6D, 0x66, 0x16, 0x00},
                                   .ownFamily = ownFamily,
                                   .parentsFamily = parentsFamily});
}

class PafRecords : public ::testing::Test {
 protected:
  PafRecords() {
    std::string header(kIndividualRecordLength, '\0');
    // Offset 1 of the string is byte 2 of the record, so these ten characters fill bytes 2-11,
    // where the highest RIN stands as text.
    header.replace(1, 10, "  65535   ");
    writeRecordAt(individualFile(), kIndividualRecordLength, 1, header);
    // The filler is not zero, so that a read of the header record can be told from a read past the
    // end, which gives zeros.
    writeRecordAt(familyFile(), kFamilyRecordLength, 1, std::string(kFamilyRecordLength, 'h'));
  }
  std::string individualFile() const { return dir_.file("indiv2.dat"); }
  std::string familyFile() const { return dir_.file("marr2.dat"); }
  PafFiles open() {
    return PafFiles(files_, {.individualFile = individualFile(), .familyFile = familyFile(), .nameFile = ""});
  }

  TempDir dir_;
  // Members are destroyed in reverse order, so this goes before the directory that holds the
  // files.
  FileSystem files_;
};

TEST_F(PafRecords, IndividualsAtRinsAcrossTheSixteenBitRange) {
  // The largest value a signed 16-bit number holds, the first that would turn negative if taken as
  // signed, and the largest RIN.
  for (Rin rin : {Rin{32767}, Rin{32768}, Rin{65535}}) {
    // The links are derived from the RIN, so a record read from the wrong place shows up: RIN
    // 32767 gets own family 32766 and parents' family 32768.
    writeRecordAt(individualFile(), kIndividualRecordLength, recordOfRin(rin),
                  individualBytes(rin, static_cast<Link>(rin - 1), static_cast<Link>(rin ^ 0xFFFF)));
  }
  PafFiles paf = open();
  for (Rin rin : {Rin{32767}, Rin{32768}, Rin{65535}}) {
    IndividualRecord person = paf.individual(rin);
    EXPECT_EQ(person.surname(), rin);
    EXPECT_EQ(person.sex(), 'F');
    EXPECT_EQ(person.birthDate(), (PafDate{0x6D, 0x66, 0x16, 0x00}));
    EXPECT_EQ(person.ownFamily(), static_cast<Link>(rin - 1)) << rin;
    EXPECT_EQ(person.parentsFamily(), static_cast<Link>(rin ^ 0xFFFF)) << rin;
  }
  // RIN 0 is the header record.
  IndividualRecord header = paf.individual(0);
  EXPECT_EQ(header.bytes[1], ' ');
  // This comes from the header's text, not from the length of the file.
  EXPECT_EQ(paf.highestRin(), 65535);
  // RIN 65535 is record 65536, a count that no longer fits in 16 bits.
  EXPECT_EQ(paf.individualRecordCount(), 65536);
}

TEST_F(PafRecords, FamiliesAtLinksAcrossTheSixteenBitRangeWithUnsignedRins) {
  struct Case {
    Link link;
    Rin husband;
    Rin wife;
  };
  // Husband and wife differ in the rows above link 1, so that swapped fields would be noticed; 0
  // stands for no spouse.
  const Case cases[] = {
      {1, 0, 0},
      {32767, 32767, 32768},
      {32768, 40000, 65535},
      {65535, 65535, 1},
  };
  for (const Case& c : cases) {
    writeRecordAt(familyFile(), kFamilyRecordLength, recordOfLink(c.link), testing::raw::family(c.husband, c.wife));
  }
  PafFiles paf = open();
  for (const Case& c : cases) {
    FamilyRecord family = paf.family(c.link);
    EXPECT_EQ(family.husband(), c.husband) << "link " << c.link;
    EXPECT_EQ(family.wife(), c.wife) << "link " << c.link;
  }
  // The bytes 40 9C are RIN 40000.
  FamilyRecord family = paf.family(32768);
  // The low byte comes first: 0x40 is 64 and 0x9C * 256 is 39936, together 40000.
  EXPECT_EQ(family.bytes[0], 0x40);
  EXPECT_EQ(family.bytes[1], 0x9C);
  // Link 0 reads the header record.
  EXPECT_EQ(paf.family(0).bytes[0], 'h');
}

TEST_F(PafRecords, RecordsPastTheEndReadAsZeros) {
  // RIN 3 is record 4, so the file ends there; records 2 and 3 are a hole.
  writeRecordAt(individualFile(), kIndividualRecordLength, recordOfRin(3), individualBytes(7, 8, 9));
  PafFiles paf = open();
  EXPECT_EQ(paf.individual(2).bytes, IndividualRecord{}.bytes);  // a hole inside the file
  EXPECT_EQ(paf.individual(3).parentsFamily(), 9);
  // RIN 4 would be record 5, the first one past the end.
  EXPECT_EQ(paf.individual(4).bytes, IndividualRecord{}.bytes);
  EXPECT_EQ(paf.individual(65535).bytes, IndividualRecord{}.bytes);
  // The family file holds its header alone, so link 2 already lies past the end.
  EXPECT_EQ(paf.family(2).bytes, FamilyRecord{}.bytes);
  EXPECT_EQ(paf.family(65535).bytes, FamilyRecord{}.bytes);
}

TEST_F(PafRecords, RecordNumberZeroFailsWithBadRecordNumber) {
  PafFiles paf = open();
  // These files were opened without steps of their own, so the failure is expected to carry the
  // step of this scope.
  StepScope scope(step_number::kBuildOpenIndividuals);
  try {
    paf.individualAtRecord(0);
    FAIL() << "record 0 was read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kBadRecordNumber);
    EXPECT_EQ(failure.step(), step_number::kBuildOpenIndividuals);
  }
}

// Opening and each kind of read are steps of their own: a read that fails
// (here on files closed under it) reports the step of that read.
TEST_F(PafRecords, EachKindOfReadReportsItsOwnStep) {
  dir_.write("name2.dat", std::string(2 * kNameRecordLength, ' '));
  // Four different numbers, so that a read reporting another read's step cannot pass.
  const StepNumber kOpen{1}, kIndividual{2}, kFamily{3}, kName{4};
  struct Case {
    const char* read;
    std::function<void(const PafFiles&)> call;
    StepNumber step;
  };
  const Case cases[] = {
      {"individual", [](const PafFiles& paf) { paf.individual(1); }, kIndividual},
      {"highest RIN", [](const PafFiles& paf) { paf.highestRin(); }, kIndividual},
      {"family", [](const PafFiles& paf) { paf.family(1); }, kFamily},
      {"name", [](const PafFiles& paf) { paf.name(1); }, kName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    // The files are opened anew for each case, because the one before closed them all.
    PafFiles paf = PafFiles::openedIn(kOpen, files_, {individualFile(), familyFile(), dir_.file("name2.dat")},
                                      {.individual = kIndividual, .family = kFamily, .name = kName});
    files_.closeAll();
    try {
      c.call(paf);
      FAIL() << "a closed file was read";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), error_code::kBadFileNumber);
      EXPECT_EQ(failure.step(), c.step);
    }
  }
  // The individual file exists and the family file does not; the failure belongs to the opening,
  // not to the step given for family reads.
  try {
    PafFiles paf = PafFiles::openedIn(kOpen, files_, {individualFile(), dir_.file("missing.dat"), ""},
                                      {.individual = kIndividual, .family = kFamily, .name = kName});
    FAIL() << "a missing family file was opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), kOpen);
  }
}

TEST_F(PafRecords, HighestRinIsTheNumberValueOfHeaderBytes2To11) {
  struct Case {
    const char* bytes2to11;
    double highest;
  };
  // Each text is exactly ten characters. Trailing letters end the number, blanks give 0, and
  // 1234567890 comes back whole although no RIN is that large; limiting it is left to
  // usableHighestRin.
  const Case cases[] = {{"       123", 123}, {"42xxxxxxxx", 42}, {"          ", 0}, {"1234567890", 1234567890}};
  for (const Case& c : cases) {
    // Reading one byte too many would turn 1234567890 into 12345678909.
    std::string header(kIndividualRecordLength, '9');  // byte 1 and bytes past 11 are not read
    header.replace(1, 10, c.bytes2to11);
    dir_.write("indiv2.dat", header);
    EXPECT_EQ(open().highestRin(), c.highest) << c.bytes2to11;
  }
}

TEST_F(PafRecords, AMissingFileIsFileNotFound) {
  try {
    // The scope has ended by the time the handler runs, so the step must have been stored in the
    // failure when it was raised.
    StepScope scope(step_number::kSearchOpenNames);
    PafFiles paf(files_, {.individualFile = "", .familyFile = "", .nameFile = dir_.file("name2.dat")});
    FAIL() << "a missing name file was opened";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kFileNotFound);
    EXPECT_EQ(failure.step(), step_number::kSearchOpenNames);
  }
}

}  // namespace
}  // namespace trevol
