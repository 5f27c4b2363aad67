#include "lists/output_file_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <map>

#include "platform/failure.h"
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

std::map<std::string, std::string> numberedFiles(const std::string& stem, int count) {
  std::map<std::string, std::string> files;
  for (int n = 0; n < count; ++n) {
    files[stem + (n < 10 ? "0" : "") + std::to_string(n) + ".DAT"] = " 1 \r\n";
  }
  return files;
}

class OutputFileNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(OutputFileNaming, PicksTheFirstFreeNameAndLeavesItEmptyOnDisk) {
  const NamingCase& c = GetParam();
  testing::TempDir dir;
  for (const auto& [name, bytes] : c.existing) dir.write(name, bytes);
  FileSystem files;

  std::string picked = pickOutputFileName(files, dir.withSeparator(), c.stem, kStep);

  EXPECT_EQ(picked, dir.file(c.expected));
  ASSERT_TRUE(dir.exists(c.expected));
  EXPECT_EQ(std::filesystem::file_size(dir.file(c.expected)), 0u);
  // Nothing that was there before is changed.
  for (const auto& [name, bytes] : c.existing) EXPECT_EQ(dir.read(name), bytes) << name;
  EXPECT_EQ(files.openCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFileNaming,
    ::testing::Values(
        NamingCase{"no file of the stem", {}, "DECLST", "DECLST00.DAT"},
        NamingCase{"00 taken, 01 missing", {{"DECLST00.DAT", " 5 \r\n"}}, "DECLST", "DECLST01.DAT"},
        NamingCase{"00 empty from an earlier run", {{"AHNTAF00.DAT", ""}}, "AHNTAF", "AHNTAF00.DAT"},
        NamingCase{"a gap at 01",
                   {{"DESDAT00.DAT", "x"}, {"DESDAT02.DAT", "y"}},
                   "DESDAT",
                   "DESDAT01.DAT"},
        NamingCase{"nine taken gives the two-digit 10", numberedFiles("IFOCUS", 10), "IFOCUS",
                   "IFOCUS10.DAT"},
        NamingCase{"00 to 99 taken", numberedFiles("AHNLST", 100), "AHNLST", "AHNLST100.DAT"},
        NamingCase{"each stem has its own sequence", {{"AHNLST00.DAT", " 1 \r\n"}}, "AHNTAF",
                   "AHNTAF00.DAT"},
        NamingCase{"a name differing in case is taken when not empty",
                   {{"declst00.dat", " 1 \r\n"}},
                   "DECLST",
                   "DECLST01.DAT"},
        NamingCase{"a name differing in case is reused under its own name when empty",
                   {{"DeclSt00.dat", ""}},
                   "DECLST",
                   "DeclSt00.dat"}),
    [](const ::testing::TestParamInfo<NamingCase>& param) {
      std::string name;
      for (const char* p = param.param.what; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      }
      return name;
    });

TEST(OutputFileNamingRepeat, TwoCallsWithNothingWrittenGiveTheSameNameThenTheNextOne) {
  testing::TempDir dir;
  FileSystem files;
  std::string first = pickOutputFileName(files, dir.withSeparator(), "DECLST", kStep);
  std::string second = pickOutputFileName(files, dir.withSeparator(), "DECLST", kStep);
  EXPECT_EQ(first, second);
  dir.write("DECLST00.DAT", " 7 \r\n");
  EXPECT_EQ(pickOutputFileName(files, dir.withSeparator(), "DECLST", kStep), dir.file("DECLST01.DAT"));
}

TEST(OutputFileNamingFailure, AMissingDirectoryFailsWithPathNotFoundAndTheCallersStep) {
  testing::TempDir dir;
  FileSystem files;
  try {
    pickOutputFileName(files, dir.file("missing") + "/", "DECLST", kStep);
    FAIL() << "a missing directory must fail";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kPathNotFound);
    EXPECT_EQ(failure.step(), kStep);
  }
}

}  // namespace
}  // namespace trevol
