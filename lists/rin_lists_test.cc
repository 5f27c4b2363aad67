#include "lists/rin_lists.h"
#include "core/step_numbers.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <initializer_list>

#include "testing/focus_bytes.h"
#include "testing/session_fixture.h"

namespace trevol {
namespace {

using testing::focusBytes;
using testing::sameBytes;

// ---- RIN list files

// A saver of the kind over the file opened as a chart gets it handed over.
RinSaver saverFor(FileSystem& files, ListKind kind, const std::string& file) {
  // Both text kinds share the appending saver below; a focus file is opened with records of one
  // byte, as its bitmap is addressed.
  switch (kind) {
    case ListKind::None: return RinSaver();
    case ListKind::Focus: return RinSaver(files.openRecordFile(file, 1, Access::ReadWrite));
    case ListKind::DescendantList:
    case ListKind::AhnentafelList: break;
  }
  return RinSaver(files.openTextFile(file, TextMode::Append));
}

TEST(RinListFile, EachRinIsOneLineWithSignPositionDigitsSpaceAndCrLf) {
  struct Case {
    Rin rin;
    const char* line;
  };
  // 40000 and 65535 do not fit a signed 16-bit number and still have to print as positive.
  for (Case c : {Case{7, " 7 \r\n"}, Case{143, " 143 \r\n"}, Case{40000, " 40000 \r\n"}, Case{65535, " 65535 \r\n"}}) {
    testing::TempDir dir;
    FileSystem files;
    RinSaver rins = saverFor(files, ListKind::DescendantList, dir.file("DECLST00.DAT"));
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
    RinSaver rins = saverFor(files, ListKind::AhnentafelList, dir.file(name));
    // The saver goes out of scope without close, so its destructor puts the three lines on disk.
    // The second 1 is kept: a list repeats a RIN where a focus file would ignore it.
    for (Rin rin : {Rin{1}, Rin{40000}, Rin{1}}) rins.save(rin);
  }
  EXPECT_EQ(dir.read("AHNLST03.DAT"), " 5 \r\n 1 \r\n 40000 \r\n 1 \r\n");
  EXPECT_EQ(dir.read("AHNLST04.DAT"), " 1 \r\n 40000 \r\n 1 \r\n");
}

TEST(RinListFile, TheListHandedOverStaysOpenThroughEveryRinUntilClosed) {
  testing::TempDir dir;
  FileSystem files;
  RinSaver rins = saverFor(files, ListKind::DescendantList, dir.file("DECLST00.DAT"));
  EXPECT_EQ(rins.name(), dir.file("DECLST00.DAT"));
  // A hundred RINs pass two of the saver's own flushes, at 50 and at 100; neither may close the
  // file.
  for (Rin rin = 1; rin <= 100; ++rin) {
    rins.save(rin);
    ASSERT_EQ(files.openCount(), 1u) << "RIN " << rin;
  }
  rins.close();
  EXPECT_EQ(files.openCount(), 0u);
  // The first close moved the file out of the saver, so this one has nothing to do.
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
    RinSaver rins = saverFor(files, ListKind::DescendantList, dir.file("DECLST00.DAT"));
    for (int i = 0; i < 40000; ++i) {
      // Jumps about between 1 and 65535 so that lines of different lengths mix: i = 9 gives 71271
      // mod 65535 + 1 = 5737.
      Rin rin = static_cast<Rin>(1 + (i * 7919) % 65535);
      rins.save(rin);
      expected += " " + std::to_string(rin) + " \r\n";
      // Checks after 1, 5000, 9999, 14998 RINs and so on, out of step with the saver's flush every
      // 50: at 9999 there are 49 lines still buffered.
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
  RinSaver rins = saverFor(files, ListKind::None, dir.file("DECLST00.DAT"));
  rins.save(1);
  EXPECT_EQ(files.openCount(), 0u);
  rins.close();
  EXPECT_FALSE(dir.exists("DECLST00.DAT"));
}

// A hard kill loses at most the RINs since the chart last asked for them
// to be kept on disk, which it does at the end of every page.
TEST(RinListFile, RinsReachTheDiskWhenTheChartKeepsThemOnDisk) {
  constexpr Rin kRins = 120;
  for (ListKind kind : {ListKind::DescendantList, ListKind::Focus}) {
    testing::TempDir dir;
    if (kind == ListKind::Focus) dir.write("IFOCUS00.DAT", std::string(kFocusFileLength, '\0'));
    const std::string name = kind == ListKind::Focus ? "IFOCUS00.DAT" : "DECLST00.DAT";
    FileSystem files;
    RinSaver rins = saverFor(files, kind, dir.file(name));
    std::string before = dir.exists(name) ? dir.read(name) : "";
    for (Rin rin = 1; rin <= kRins; ++rin) rins.save(rin);
    EXPECT_EQ(dir.read(name), before) << "the RINs stay buffered";
    EXPECT_EQ(rins.keepOnDisk(), std::nullopt) << "the file is where it was";
    if (kind == ListKind::Focus) {
      std::string expected(kFocusFileLength, '\0');
      for (Rin rin = 1; rin <= kRins; ++rin) expected[41 + rin / 8] |= static_cast<char>(1 << (rin % 8));
      EXPECT_EQ(dir.read(name), expected) << "all RINs on disk";
    } else {
      EXPECT_EQ(dir.read(name).size(), 9 * 5u + 90 * 6u + 21 * 7u) << "all RINs on disk";
    }
    rins.save(kRins + 1);
    EXPECT_EQ(rins.close(), std::nullopt);
  }
}

// ---- The list claimed at the main menu

// The claim is a value: it holds no open file, and a copy of it opens the
// same list.
TEST(ClaimedListFile, TheClaimHoldsNoOpenFileAndItsCopiesOpenTheSameList) {
  testing::TempDir dir;
  dir.write("other.txt", "someone else's\n");
  FileSystem files;
  ClaimedList list = ClaimedList::claim(files, dir.withSeparator(), "AHNLST");
  EXPECT_EQ(list.name(), dir.file("AHNLST00.DAT"));
  EXPECT_EQ(files.openCount(), 0u);
  EXPECT_EQ(dir.read("AHNLST00.DAT"), "");
  const ClaimedList copy = list;
  {
    RinSaver rins = copy.open(files);
    rins.save(7);
  }
  EXPECT_EQ(dir.read("AHNLST00.DAT"), " 7 \r\n");
  // The name is made a hard link to another file: that file is never
  // written; the list goes to a name claimed afresh.
  ASSERT_EQ(::unlink(dir.file("AHNLST00.DAT").c_str()), 0);
  ASSERT_EQ(::link(dir.file("other.txt").c_str(), dir.file("AHNLST00.DAT").c_str()), 0);
  EXPECT_FALSE(list.holdsClaimedFile(files));
  {
    RinSaver rins = list.open(files);
    EXPECT_EQ(rins.name(), dir.file("AHNLST01.DAT"));
    rins.save(8);
  }
  EXPECT_EQ(dir.read("AHNLST01.DAT"), " 8 \r\n");
  EXPECT_EQ(dir.read("other.txt"), "someone else's\n");
  EXPECT_TRUE(list.claimed());
}

// The search screen closes every file: the list is opened again by name
// only while the name still holds the file claimed, under no other name.
// A name that no longer holds the claimed file alone is never written: the
// list, still empty, is claimed afresh under the first free name.
TEST(ClaimedListFile, ReopenedOnlyWhileTheNameHoldsTheClaimedFileAlone) {
  enum class Change { None, HardLinkSwap, SecondName, Removed, Replaced };
  struct Case {
    const char* name;
    Change change;
    const char* writtenTo;
  };
  for (Case c : {Case{"unchanged", Change::None, "DECLST00.DAT"},
                 Case{"swapped for a hard link", Change::HardLinkSwap, "DECLST01.DAT"},
                 Case{"given a second name", Change::SecondName, "DECLST01.DAT"},
                 Case{"removed", Change::Removed, "DECLST00.DAT"},
                 Case{"replaced by a new empty file", Change::Replaced, "DECLST00.DAT"}}) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    dir.write("other.txt", "kept");
    FileSystem files;
    ClaimedList list = ClaimedList::claim(files, dir.withSeparator(), "DECLST");
    files.closeAll();
    const std::string path = dir.file("DECLST00.DAT");
    switch (c.change) {
      case Change::None: break;
      case Change::HardLinkSwap:
        ::unlink(path.c_str());
        ASSERT_EQ(::link(dir.file("other.txt").c_str(), path.c_str()), 0);
        break;
      case Change::SecondName: ASSERT_EQ(::link(path.c_str(), dir.file("second").c_str()), 0); break;
      case Change::Removed: ::unlink(path.c_str()); break;
      case Change::Replaced:
        dir.write("new", "");
        ASSERT_EQ(::rename(dir.file("new").c_str(), path.c_str()), 0);
        break;
    }
    {
      StepScope scope(step_number::kChartOutputListName);
      RinSaver rins = list.open(files);
      EXPECT_EQ(rins.name(), dir.file(c.writtenTo));
      rins.save(3);
      rins.close();
    }
    EXPECT_EQ(dir.read(c.writtenTo), " 3 \r\n");
    EXPECT_EQ(dir.read("other.txt"), "kept");
    if (c.change == Change::HardLinkSwap) {
      EXPECT_EQ(dir.read("DECLST00.DAT"), "kept");
    }
    if (c.change == Change::SecondName) {
      EXPECT_EQ(dir.read("second"), "");
    }
    EXPECT_EQ(files.openCount(), 0u);
  }
}

TEST(ClaimedListFile, AListThatCannotBeClaimedFailsInTheClaimingStep) {
  testing::TempDir dir;
  FileSystem files;
  try {
    StepScope scope(step_number::kMainMenuListName);
    // The step of appending a RIN comes into force only after the name is claimed, so this failure
    // keeps the outer step.
    ClaimedList::claim(files, dir.file("nowhere") + "/", "DECLST");
    FAIL() << "a missing directory must fail";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kPathNotFound);
    EXPECT_EQ(failure.step(), step_number::kMainMenuListName);
  }
}

// ---- Focus files

struct FocusFixture : ::testing::Test, testing::SessionFixture {
  FocusFixture() { settings_.pafDirectory = dir_.withSeparator(); }
};

TEST_F(FocusFixture, MarkingSetsOneBitPerRinLowestRinInTheLowestBit) {
  struct Case {
    Rin rin;
    std::size_t offset;
    unsigned char bit;
  };
  // The offset is 41 + rin div 8 and the bit rin mod 8: RIN 10 gives 42 and bit 2, 0x04; RIN 65535
  // gives 41 + 8191 = 8232, the file's last byte, and bit 7.
  for (Case c : {Case{0, 41, 0x01}, Case{1, 41, 0x02}, Case{7, 41, 0x80}, Case{8, 42, 0x01}, Case{10, 42, 0x04},
                 Case{65535, 8232, 0x80}}) {
    dir_.write("IFOCUS00.DAT", focusBytes("X"));
    RinSaver rins = saverFor(files_, ListKind::Focus, dir_.file("IFOCUS00.DAT"));
    rins.save(c.rin);
    rins.close();
    std::string expected = focusBytes("X");
    expected[c.offset] = static_cast<char>(c.bit);
    EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), expected)) << "RIN " << c.rin;
    EXPECT_EQ(files_.openCount(), 0u);
  }
}

TEST_F(FocusFixture, MarksAddUpAndARinMarkedTwiceKeepsOneBit) {
  {
    RinSaver rins(createFocusFile(files_, settings_.pafDirectory, "Pedigree of Anna"));
    for (Rin rin : {Rin{1}, Rin{10}, Rin{1}, Rin{9}}) rins.save(rin);
  }

  std::string expected = focusBytes("Pedigree of Anna");
  // RIN 1 sets bit 1 of byte 41; RINs 10 and 9 share byte 42 with bits 2 and 1. The repeated 1
  // writes nothing.
  expected[41] = 0x02;
  expected[42] = 0x04 | 0x02;
  EXPECT_TRUE(sameBytes(dir_.read("IFOCUS00.DAT"), expected));
}

// The bitmap is kept in memory while the chart runs; whatever reaches the
// disk is a whole focus file: the name as it was and every bit marked so far.
TEST_F(FocusFixture, TheDiskHoldsAWholeFocusFileAtEveryFlushAndWhenAFailurePassesThrough) {
  std::string name = "Name with bytes \x01\xff kept";
  std::string expected = focusBytes(name);
  // Bitmap byte 7959, so RINs 63673, 63675, 63676 and 63678 are marked beforehand; they survive
  // because the saver reads the bitmap before its first mark.
  expected[8000] = '\x5a';  // a bit pattern left by an earlier chart stays
  dir_.write("IFOCUS00.DAT", expected);
  try {
    RinSaver rins = saverFor(files_, ListKind::Focus, dir_.file("IFOCUS00.DAT"));
    for (int i = 0; i < 20000; ++i) {
      // 7919 is odd, so no RIN repeats in these 20000 steps, and RIN 0 comes first.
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

}  // namespace
}  // namespace trevol
