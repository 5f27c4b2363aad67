#include "core/step_numbers.h"
#include "lists/rin_lists.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "testing/session_fixture.h"

namespace trevol {
namespace {

// Shows the first differing byte, so a failure says where the file is wrong.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto byteAt = [](const std::string& s, std::size_t i) {
    return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("end");
  };
  return ::testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << "; first difference at offset " << at << ": "
                                       << byteAt(actual, at) << " instead of " << byteAt(expected, at);
}

// ---- RIN list files

TEST(RinListFile, EachRinIsOneLineWithSignPositionDigitsSpaceAndCrLf) {
  struct Case {
    Rin rin;
    const char* line;
  };
  for (Case c : {Case{7, " 7 \r\n"}, Case{143, " 143 \r\n"}, Case{40000, " 40000 \r\n"},
                 Case{65535, " 65535 \r\n"}}) {
    testing::TempDir dir;
    FileSystem files;
    appendRinToList(files, dir.file("DECLST00.DAT"), c.rin);
    EXPECT_EQ(dir.read("DECLST00.DAT"), c.line) << "RIN " << c.rin;
    EXPECT_EQ(files.openCount(), 0u) << "the file is closed after every RIN";
  }
}

TEST(RinListFile, AppendsToWhatIsThereAndCreatesAMissingFile) {
  testing::TempDir dir;
  FileSystem files;
  appendRinToList(files, dir.file("AHNLST03.DAT"), 1);
  appendRinToList(files, dir.file("AHNLST03.DAT"), 40000);
  appendRinToList(files, dir.file("AHNLST03.DAT"), 1);
  EXPECT_EQ(dir.read("AHNLST03.DAT"), " 1 \r\n 40000 \r\n 1 \r\n");
}

TEST(RinListFile, AFileThatCannotBeOpenedFailsInTheAppendStep) {
  testing::TempDir dir;
  FileSystem files;
  try {
    appendRinToList(files, dir.file("nowhere/DECLST00.DAT"), 7);
    FAIL() << "a missing directory must fail";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kPathNotFound);
    EXPECT_EQ(failure.step(), step_number::kAppendRin);
  }
}

// ---- Focus files

std::string focusBytes(std::string_view name41) {
  std::string bytes(name41);
  bytes.resize(kFocusNameLength, ' ');
  bytes.append(kFocusFileLength - kFocusNameLength, '\0');
  return bytes;
}

struct FocusFixture : ::testing::Test, testing::SessionFixture {
  FocusFixture() { settings_.pafDirectory = dir_.withSeparator(); }
};

TEST_F(FocusFixture, CreationAsksForTheNameAndWritesNameSpacesAndAnEmptyBitmap) {
  struct Case {
    const char* typed;
    std::string stored;
  };
  const std::string longName = "Descendants of Johann Georg Miller, Baden-Wuerttemberg";
  for (const Case& c : {Case{"X", "X"}, Case{"", ""}, Case{"  Smith family  ", "  Smith family  "},
                        Case{longName.c_str(), longName.substr(0, 41)}}) {
    testing::TempDir paf;
    settings_.pafDirectory = paf.withSeparator();
    console_.typeLine(c.typed);
    createFocusFile(context_);
    EXPECT_TRUE(sameBytes(paf.read("IFOCUS00.DAT"), focusBytes(c.stored))) << "name " << c.typed;
    EXPECT_EQ(settings_.listFileName, paf.file("IFOCUS00.DAT"));
    EXPECT_EQ(files_.openCount(), 0u);
  }
}

TEST_F(FocusFixture, CreationShowsPromptEmptyLineAndAnnouncementFromColumn13) {
  console_.console().printAt(1, "before");
  console_.console().endLine();
  console_.typeLine("Miller line");
  createFocusFile(context_);

  const std::string indent(12, ' ');
  EXPECT_EQ(console_.row(2), indent + "Enter name for Focus File: Miller line");
  EXPECT_EQ(console_.row(3), "");
  EXPECT_EQ(console_.row(4), indent + "Creating " + dir_.file("IFOCUS00.DAT") + " (Miller line)");
  EXPECT_EQ(console_.screen().row(), 5);
  EXPECT_EQ(console_.screen().column(), 1);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(testing::rowColours(console_.screen(), row), "");
}

TEST_F(FocusFixture, CreationTakesTheNextFreeNumberAndNeverTouchesEarlierFocusFiles) {
  const std::string earlier = focusBytes("Earlier");
  dir_.write("IFOCUS00.DAT", earlier);
  console_.typeLine("Second");
  createFocusFile(context_);
  EXPECT_EQ(settings_.listFileName, dir_.file("IFOCUS01.DAT"));
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), earlier));
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS01.DAT"), focusBytes("Second")));
}

TEST_F(FocusFixture, MarkingSetsOneBitPerRinLowestRinInTheLowestBit) {
  struct Case {
    Rin rin;
    std::size_t offset;
    unsigned char bit;
  };
  for (Case c : {Case{0, 41, 0x01}, Case{1, 41, 0x02}, Case{7, 41, 0x80}, Case{8, 42, 0x01},
                 Case{10, 42, 0x04}, Case{65535, 8232, 0x80}}) {
    dir_.write("IFOCUS00.DAT", focusBytes("X"));
    markFocusRin(files_, dir_.file("IFOCUS00.DAT"), c.rin);
    std::string expected = focusBytes("X");
    expected[c.offset] = static_cast<char>(c.bit);
    EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), expected)) << "RIN " << c.rin;
    EXPECT_EQ(files_.openCount(), 0u);
  }
}

TEST_F(FocusFixture, MarksAddUpAndARinMarkedTwiceKeepsOneBit) {
  console_.typeLine("Pedigree of Anna");
  createFocusFile(context_);
  for (Rin rin : {Rin{1}, Rin{10}, Rin{1}, Rin{9}}) markFocusRin(files_, settings_.listFileName, rin);

  std::string expected = focusBytes("Pedigree of Anna");
  expected[41] = 0x02;
  expected[42] = 0x04 | 0x02;
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), expected));
}

TEST_F(FocusFixture, AFocusFileThatCannotBeCreatedFailsAndSetsNoListFile) {
  settings_.pafDirectory = dir_.file("missing") + "/";
  settings_.listFileName = "previous";
  console_.typeLine("X");
  EXPECT_THROW(createFocusFile(context_), Failure);
  EXPECT_EQ(settings_.listFileName, "previous");
}

}  // namespace
}  // namespace trevol
