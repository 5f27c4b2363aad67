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

RunSettings listSettings(ListKind kind, const std::string& file) {
  RunSettings settings;
  settings.saveRins = kind != ListKind::None;
  settings.listKind = kind;
  settings.listFileName = file;
  return settings;
}

TEST(RinListFile, EachRinIsOneLineWithSignPositionDigitsSpaceAndCrLf) {
  struct Case {
    Rin rin;
    const char* line;
  };
  for (Case c : {Case{7, " 7 \r\n"}, Case{143, " 143 \r\n"}, Case{40000, " 40000 \r\n"},
                 Case{65535, " 65535 \r\n"}}) {
    testing::TempDir dir;
    FileSystem files;
    RinSaver rins(files, listSettings(ListKind::DescendantList, dir.file("DECLST00.DAT")));
    rins.save(c.rin);
    rins.close();
    EXPECT_EQ(dir.read("DECLST00.DAT"), c.line) << "RIN " << c.rin;
    EXPECT_EQ(files.openCount(), 0u) << "closing closes the list";
  }
}

TEST(RinListFile, AppendsToWhatIsThereAndCreatesAMissingFile) {
  testing::TempDir dir;
  dir.write("AHNLST03.DAT", " 5 \r\n");
  FileSystem files;
  for (const char* name : {"AHNLST03.DAT", "AHNLST04.DAT"}) {
    RinSaver rins(files, listSettings(ListKind::AhnentafelList, dir.file(name)));
    for (Rin rin : {Rin{1}, Rin{40000}, Rin{1}}) rins.save(rin);
  }
  EXPECT_EQ(dir.read("AHNLST03.DAT"), " 5 \r\n 1 \r\n 40000 \r\n 1 \r\n");
  EXPECT_EQ(dir.read("AHNLST04.DAT"), " 1 \r\n 40000 \r\n 1 \r\n");
}

TEST(RinListFile, TheListIsOpenedOnceAtTheFirstRinAndStaysOpenUntilClosed) {
  testing::TempDir dir;
  FileSystem files;
  RinSaver rins(files, listSettings(ListKind::DescendantList, dir.file("DECLST00.DAT")));
  EXPECT_EQ(files.openCount(), 0u) << "nothing is opened before the first RIN";
  EXPECT_FALSE(dir.exists("DECLST00.DAT"));
  for (Rin rin = 1; rin <= 100; ++rin) {
    rins.save(rin);
    ASSERT_EQ(files.openCount(), 1u) << "RIN " << rin;
  }
  rins.close();
  EXPECT_EQ(files.openCount(), 0u);
  rins.close();
}

// However many RINs are buffered, whatever reaches the disk ends with a
// whole line: at every flush, on close, and when the saver is destroyed by
// a failure passing through the chart.
TEST(RinListFile, TheDiskHoldsWholeLinesAtEveryFlushAndWhenAFailurePassesThrough) {
  testing::TempDir dir;
  FileSystem files;
  std::string expected;
  try {
    RinSaver rins(files, listSettings(ListKind::DescendantList, dir.file("DECLST00.DAT")));
    for (int i = 0; i < 40000; ++i) {
      Rin rin = static_cast<Rin>(1 + (i * 7919) % 65535);
      rins.save(rin);
      expected += " " + std::to_string(rin) + " \r\n";
      if (i % 4999 == 0) {
        files.flushAll();
        ASSERT_EQ(dir.read("DECLST00.DAT"), expected) << "after " << i + 1 << " RINs";
      }
    }
    throw Failure(error_code::kDiskFull, StepNumber{1});
  } catch (const Failure&) {
  }
  EXPECT_EQ(dir.read("DECLST00.DAT"), expected);
  EXPECT_EQ(files.openCount(), 0u);
}

TEST(RinListFile, ARunThatSavesNoRinsWritesAndOpensNothing) {
  testing::TempDir dir;
  FileSystem files;
  RinSaver rins(files, listSettings(ListKind::None, dir.file("DECLST00.DAT")));
  rins.save(1);
  EXPECT_EQ(files.openCount(), 0u);
  rins.close();
  EXPECT_FALSE(dir.exists("DECLST00.DAT"));
}

TEST(RinListFile, AFileThatCannotBeOpenedFailsAtTheFirstRinInItsOwnStep) {
  struct Case {
    ListKind kind;
    StepNumber step;
  };
  for (Case c : {Case{ListKind::DescendantList, step_number::kAppendRin},
                 Case{ListKind::Focus, step_number::kMarkFocusRin}}) {
    testing::TempDir dir;
    FileSystem files;
    RinSaver rins(files, listSettings(c.kind, dir.file("nowhere/DECLST00.DAT")));
    try {
      rins.save(7);
      FAIL() << "a missing directory must fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), error_code::kPathNotFound);
      EXPECT_EQ(failure.step(), c.step);
    }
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
  const std::string name41 = "Descendants of Johann Georg Miller, Baden";
  for (const Case& c : {Case{"X", "X"}, Case{"", ""}, Case{"  Smith family  ", "  Smith family  "},
                        Case{name41.c_str(), name41}}) {
    testing::TempDir paf;
    settings_.pafDirectory = paf.withSeparator();
    console_.typeLine(c.typed);
    createFocusFile(context_);
    EXPECT_TRUE(sameBytes(paf.read("IFOCUS00.DAT"), focusBytes(c.stored))) << "name " << c.typed;
    EXPECT_EQ(settings_.listFileName, paf.file("IFOCUS00.DAT"));
    EXPECT_EQ(files_.openCount(), 0u);
  }
}

// A name longer than the 41 bytes of its field is refused, never cut: one
// line says so, the prompt stands again and the name typed then is used.
TEST_F(FocusFixture, ANameLongerThanItsFieldIsRefusedAndAskedAgain) {
  console_.typeLine("Descendants of Johann Georg Miller, Baden-Wuerttemberg").typeLine("Miller line");
  createFocusFile(context_);

  const std::string indent(12, ' ');
  EXPECT_EQ(console_.row(1), indent + "Enter name for Focus File: Descendants of Johann Georg Miller, Baden");
  // The 41 characters fill the row to its end; Enter then moves on a row.
  EXPECT_EQ(console_.row(2), "");
  EXPECT_EQ(console_.row(3), indent + "This answer takes at most 41 characters; type it again.");
  EXPECT_EQ(console_.row(4), indent + "Enter name for Focus File: Miller line");
  EXPECT_EQ(console_.row(6), indent + "Creating " + dir_.file("IFOCUS00.DAT") + " (Miller line)");
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), focusBytes("Miller line")));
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
    RinSaver rins(files_, listSettings(ListKind::Focus, dir_.file("IFOCUS00.DAT")));
    rins.save(c.rin);
    rins.close();
    std::string expected = focusBytes("X");
    expected[c.offset] = static_cast<char>(c.bit);
    EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), expected)) << "RIN " << c.rin;
    EXPECT_EQ(files_.openCount(), 0u);
  }
}

TEST_F(FocusFixture, MarksAddUpAndARinMarkedTwiceKeepsOneBit) {
  console_.typeLine("Pedigree of Anna");
  createFocusFile(context_);
  settings_.listKind = ListKind::Focus;
  {
    RinSaver rins(files_, settings_);
    for (Rin rin : {Rin{1}, Rin{10}, Rin{1}, Rin{9}}) rins.save(rin);
  }

  std::string expected = focusBytes("Pedigree of Anna");
  expected[41] = 0x02;
  expected[42] = 0x04 | 0x02;
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), expected));
}

// The bitmap is kept in memory while the chart runs; whatever reaches the
// disk is a whole focus file: the name as it was and every bit marked so far.
TEST_F(FocusFixture, TheDiskHoldsAWholeFocusFileAtEveryFlushAndWhenAFailurePassesThrough) {
  std::string name = "Name with bytes \x01\xff kept";
  std::string expected = focusBytes(name);
  expected[8000] = '\x5a';  // a bit pattern left by an earlier chart stays
  dir_.write("IFOCUS00.DAT", expected);
  settings_.listKind = ListKind::Focus;
  settings_.listFileName = dir_.file("IFOCUS00.DAT");
  try {
    RinSaver rins(files_, settings_);
    for (int i = 0; i < 20000; ++i) {
      Rin rin = static_cast<Rin>((i * 7919) % 65536);
      rins.save(rin);
      expected[41 + rin / 8] = static_cast<char>(expected[41 + rin / 8] | (1 << (rin % 8)));
      if (i % 4999 == 0) {
        files_.flushAll();
        ASSERT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), expected)) << "after " << i + 1 << " RINs";
      }
    }
    throw Failure(error_code::kDiskFull, StepNumber{1});
  } catch (const Failure&) {
  }
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), expected));
  EXPECT_EQ(files_.openCount(), 0u);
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
