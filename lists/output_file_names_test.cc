/*
 * Checks which numbered name a claim takes and what it leaves on disk. The tests set up a fresh
 * directory, claim through FileSystem, then compare the returned path and the bytes found
 * afterwards. All but the last use a real temporary directory; the last uses an in-memory disk
 * that counts opens. A claimed file that gets no text stays empty and free, so two claims in a row
 * differ only when something was written between them.
 */
#include "lists/output_file_names.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <map>

#include <sys/stat.h>

#include "platform/failure.h"
#include "testing/memory_disk.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

constexpr StepNumber kStep{700};

struct NamingCase {
  const char* what;
  std::map<std::string, std::string> existing;  // file name -> contents
  const char* stem;
  const char* expected;
};

// Files 00, 01 and so on, each with a line in it so that none is free. The padding is spelled out
// here, apart from the code under test: 10 files end at 09, 100 files at 99.
std::map<std::string, std::string> numberedFiles(const std::string& stem, int count) {
  std::map<std::string, std::string> files;
  for (int n = 0; n < count; ++n) {
    files[stem + (n < 10 ? "0" : "") + std::to_string(n) + ".DAT"] = " 1 \r\n";
  }
  return files;
}

// The first free name, claimed and closed again, as a list claimed before
// its chart leaves it when nothing is written.
std::string pickOutputFileName(FileSystem& files, const std::string& pafDirectory, std::string_view stem) {
  // The claimed file is a temporary that dies with this statement, which closes it; the path is
  // copied into the result first.
  return claimOutputTextFile(files, pafDirectory, stem)->path();
}

class OutputFileNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(OutputFileNaming, PicksTheFirstFreeNameAndLeavesItEmptyOnDisk) {
  const NamingCase& c = GetParam();
  testing::TempDir dir;
  for (const auto& [name, bytes] : c.existing) dir.write(name, bytes);
  FileSystem files;

  std::string picked = pickOutputFileName(files, dir.withSeparator(), c.stem);

  // The path carries the name as the disk spells it: with DeclSt00.dat empty, a claim for DECLST
  // gives DeclSt00.dat.
  EXPECT_EQ(picked, dir.file(c.expected));
  ASSERT_TRUE(dir.exists(c.expected));
  EXPECT_EQ(std::filesystem::file_size(dir.file(c.expected)), 0u);
  // Nothing that was there before is changed.
  for (const auto& [name, bytes] : c.existing) EXPECT_EQ(dir.read(name), bytes) << name;
  EXPECT_EQ(files.openCount(), 0u);
}

// The gap case gives 01 although 02 exists: numbers are tried upward from 0, not after the highest
// in use. The runs of 10 and 100 files end just where the counter loses its leading zero and gains
// a third digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFileNaming,
    ::testing::Values(
        NamingCase{"no file of the stem", {}, "DECLST", "DECLST00.DAT"},
        NamingCase{"00 taken, 01 missing", {{"DECLST00.DAT", " 5 \r\n"}}, "DECLST", "DECLST01.DAT"},
        NamingCase{"00 empty from an earlier run", {{"AHNTAF00.DAT", ""}}, "AHNTAF", "AHNTAF00.DAT"},
        NamingCase{"a gap at 01", {{"DESDAT00.DAT", "x"}, {"DESDAT02.DAT", "y"}}, "DESDAT", "DESDAT01.DAT"},
        NamingCase{"nine taken gives the two-digit 10", numberedFiles("IFOCUS", 10), "IFOCUS", "IFOCUS10.DAT"},
        NamingCase{"00 to 99 taken", numberedFiles("AHNLST", 100), "AHNLST", "AHNLST100.DAT"},
        NamingCase{"each stem has its own sequence", {{"AHNLST00.DAT", " 1 \r\n"}}, "AHNTAF", "AHNTAF00.DAT"},
        NamingCase{"a name differing in case is taken when not empty",
                   {{"declst00.dat", " 1 \r\n"}},
                   "DECLST",
                   "DECLST01.DAT"},
        NamingCase{"a name differing in case is reused under its own name when empty",
                   {{"DeclSt00.dat", ""}},
                   "DECLST",
                   "DeclSt00.dat"}),
    [](const ::testing::TestParamInfo<NamingCase>& param) {
      // GoogleTest takes only letters, digits and underscores in a case name: "a gap at 01"
      // becomes a_gap_at_01. Descriptions have to stay distinct after this replacement, since
      // duplicate names are rejected.
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

TEST(OutputFileNamingRepeat, TwoCallsWithNothingWrittenGiveTheSameNameThenTheNextOne) {
  testing::TempDir dir;
  FileSystem files;
  std::string first = pickOutputFileName(files, dir.withSeparator(), "DECLST");
  // The first claim left DECLST00.DAT empty and closed, so this one takes it again.
  std::string second = pickOutputFileName(files, dir.withSeparator(), "DECLST");
  EXPECT_EQ(first, second);
  dir.write("DECLST00.DAT", " 7 \r\n");
  EXPECT_EQ(pickOutputFileName(files, dir.withSeparator(), "DECLST"), dir.file("DECLST01.DAT"));
}

TEST(OutputFileNamingFailure, AMissingDirectoryFailsWithPathNotFoundAndTheCallersStep) {
  testing::TempDir dir;
  FileSystem files;
  StepScope scope(kStep);
  try {
    // The stem is appended straight to the directory text: without the slash the name would be
    // missingDECLST00.DAT in the existing directory, and the claim would succeed.
    pickOutputFileName(files, dir.file("missing") + "/", "DECLST");
    FAIL() << "a missing directory must fail";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kPathNotFound);
    EXPECT_EQ(failure.step(), kStep);
  }
}

}  // namespace
}  // namespace trevol

namespace trevol {
namespace {

// What can stand under a numbered name besides a file, on the real file
// system where links and FIFOs behave as they do for users.
enum class Holder { DanglingLink, LinkToEmptyFile, LinkToFileWithContents, Fifo, Directory, SecondNameOfEmptyFile };

void makeHolder(const testing::TempDir& dir, const std::string& name, Holder holder) {
  std::string path = dir.file(name);
  switch (holder) {
    // No target is made here, so a write through the link would create one, which the test would
    // notice.
    case Holder::DanglingLink: std::filesystem::create_symlink(dir.file("target"), path); return;
    case Holder::LinkToEmptyFile:
      dir.write("target", "");
      std::filesystem::create_symlink(dir.file("target"), path);
      return;
    case Holder::LinkToFileWithContents:
      dir.write("target", "precious");
      std::filesystem::create_symlink(dir.file("target"), path);
      return;
    case Holder::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); return;
    case Holder::Directory: std::filesystem::create_directory(path); return;
    // A regular, empty file, yet not free: text written under this name would also appear in
    // target.
    case Holder::SecondNameOfEmptyFile:
      dir.write("target", "");
      std::filesystem::create_hard_link(dir.file("target"), path);
      return;
  }
}

TEST(OutputFileNamingHolders, ANameHeldByAnythingButARegularFileOfItsOwnIsTakenAndNothingIsWrittenThrough) {
  const Holder holders[] = {Holder::DanglingLink, Holder::LinkToEmptyFile, Holder::LinkToFileWithContents,
                            Holder::Fifo,         Holder::Directory,       Holder::SecondNameOfEmptyFile};
  for (const char* stem : {"AHNTAF", "DESDAT", "AHNLST", "DECLST", "IFOCUS"}) {
    for (Holder holder : holders) {
      SCOPED_TRACE(std::string(stem) + " held by holder " + std::to_string(static_cast<int>(holder)));
      testing::TempDir dir;
      std::string held = std::string(stem) + "00.DAT";
      makeHolder(dir, held, holder);
      // The word (none) keeps a missing target apart from an empty one, so a target created by
      // mistake shows as a change.
      std::string target = dir.exists("target") ? dir.read("target") : "(none)";
      FileSystem files;

      std::unique_ptr<TextFile> file = claimOutputTextFile(files, dir.withSeparator(), stem);
      file->writeLine("chart");
      file->close();

      EXPECT_EQ(file->path(), dir.file(std::string(stem) + "01.DAT"));
      EXPECT_EQ(dir.read(std::string(stem) + "01.DAT"), "chart\r\n");
      EXPECT_EQ(dir.exists("target") ? dir.read("target") : "(none)", target) << "the link's target is untouched";
    }
  }
}

// A failure of a file that one step claimed and another uses is in the
// step that uses it.
template <typename Use>
StepNumber stepOfFailure(StepNumber step, Use&& use) {
  StepScope scope(step);
  try {
    use();
  } catch (const Failure& failure) {
    return failure.step();
  }
  // Not fatal, since the fatal macros work only in functions returning void; step 0 then fails the
  // caller's comparison too.
  ADD_FAILURE() << "no failure";
  return StepNumber{0};
}

TEST(OutputFileNamingHolders, TheClaimedFileIsTheOneWrittenIntoAndReportsTheStepThatUsesIt) {
  testing::TempDir dir;
  dir.write("AHNTAF00.DAT", "");  // left empty by an earlier run: reused
  FileSystem files;
  StepScope claiming(kStep);
  std::unique_ptr<TextFile> file = claimOutputTextFile(files, dir.withSeparator(), "AHNTAF");
  EXPECT_EQ(file->path(), dir.file("AHNTAF00.DAT"));
  // Once the open file holds something, the next claim gets the next number.
  file->writeLine("x");
  // The next claim judges by what is on disk, where a line still buffered would leave the file
  // empty.
  file->flush();
  std::unique_ptr<TextFile> next = claimOutputTextFile(files, dir.withSeparator(), "AHNTAF");
  EXPECT_EQ(next->path(), dir.file("AHNTAF01.DAT"));
  std::unique_ptr<RecordFile> focus = claimOutputRecordFile(files, dir.withSeparator(), "IFOCUS", 1);
  EXPECT_EQ(focus->path(), dir.file("IFOCUS00.DAT"));
  files.closeAll();
  // closeAll has closed both files, so each write throws, and the inner scope's 620 must win over
  // the 700 still in force from the claim.
  EXPECT_EQ(stepOfFailure(StepNumber{620}, [&] { file->writeLine("y"); }), StepNumber{620});
  std::array<std::uint8_t, 1> byte{};
  EXPECT_EQ(stepOfFailure(StepNumber{720}, [&] { focus->write(1, byte); }), StepNumber{720});
}

TEST(OutputFileNamingHolders, OnTheInMemoryDiskAFifoIsNeverOpened) {
  testing::MemoryDisk disk;
  disk.makeDirectory("/paf");
  disk.makeFifo("/paf/AHNTAF00.DAT");
  FileSystem files(disk);
  EXPECT_EQ(claimOutputTextFile(files, "/paf/", "AHNTAF")->path(), "/paf/AHNTAF01.DAT");
  // The name alone would not show this: a FIFO opened and then refused gives 01 as well, while
  // opening it can block.
  EXPECT_EQ(disk.opens("AHNTAF00"), 0) << "the FIFO was opened";
}

}  // namespace
}  // namespace trevol
