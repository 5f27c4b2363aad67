#include "core/printer_refusal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/temp_dir.h"

namespace trevol {
namespace {

FileStatus statusOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  FileStatus status;
  status.device = info.st_dev;
  status.inode = info.st_ino;
  return status;
}

TEST(PrinterRefusalTest, TheDatabaseFilesAndTheFilesTheRunHoldsOpenAreNamed) {
  testing::TempDir dir;
  RunSettings settings;
  settings.usePafDirectory(dir.withSeparator());
  settings.indexFile = dir.file("trevol.idx");
  for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat", "trevol.idx", "DESDAT00.DAT", "other.prn"}) {
    dir.write(name, "");
  }
  ASSERT_EQ(::symlink(dir.file("marr2.dat").c_str(), dir.file("printer-link").c_str()), 0);
  FileSystem files;
  std::unique_ptr<TextFile> chartFile = files.openTextFile(dir.file("DESDAT00.DAT"), TextMode::Append);
  std::unique_ptr<TextFile> list = files.claimTextFile(dir.file("DECLST00.DAT"));
  struct Case {
    std::string printer;
    std::optional<std::string> refused;
  };
  const Case cases[] = {
      {"indiv2.dat", dir.file("indiv2.dat")},     {"marr2.dat", dir.file("marr2.dat")},
      {"name2.dat", dir.file("name2.dat")},       {"trevol.idx", dir.file("trevol.idx")},
      {"printer-link", dir.file("marr2.dat")},    {"DESDAT00.DAT", dir.file("DESDAT00.DAT")},
      {"DECLST00.DAT", dir.file("DECLST00.DAT")}, {"other.prn", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runFileThatIs(files, settings, dir.file(c.printer), statusOf(dir.file(c.printer))), c.refused)
        << c.printer;
  }
  // A chart file the run has closed is a file like any other.
  chartFile->close();
  EXPECT_EQ(runFileThatIs(files, settings, dir.file("DESDAT00.DAT"), statusOf(dir.file("DESDAT00.DAT"))), std::nullopt);
}

// The row under the printer message says whose file the printer is: a
// chart file or list is no file of the database.
TEST(PrinterRefusalTest, TheReasonSaysWhetherTheFileIsTheDatabasesOrTheCharts) {
  testing::TempDir dir;
  RunSettings settings;
  settings.usePafDirectory(dir.withSeparator());
  settings.indexFile = dir.file("trevol.idx");
  for (const char* name : {"indiv2.dat", "trevol.idx", "other.prn"}) dir.write(name, "");
  FileSystem files;
  std::unique_ptr<TextFile> chartFile = files.openTextFile(dir.file("AHNTAF03.DAT"), TextMode::Append);
  std::unique_ptr<TextFile> list = files.claimTextFile(dir.file("AHNLST00.DAT"));
  struct Case {
    std::string printer;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {"indiv2.dat", "it is the database's file indiv2.dat"},
      {"trevol.idx", "it is the database's file trevol.idx"},
      {"AHNTAF03.DAT", "it is the chart's file AHNTAF03.DAT"},
      {"AHNLST00.DAT", "it is the chart's file AHNLST00.DAT"},
      {"other.prn", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printerRefusalReason(files, settings, dir.file(c.printer), statusOf(dir.file(c.printer))), c.reason)
        << c.printer;
  }
}

// The run finds its files whatever the case of their names, so a printer
// file named so in the PAF directory would be read as the database or the
// index; elsewhere such a name is a file like any other.
TEST(PrinterRefusalTest, APafFileOrIndexNameInOtherCapitalsIsRefusedInThePafDirectoryAlone) {
  testing::TempDir dir;
  testing::TempDir elsewhere;
  RunSettings settings;
  settings.usePafDirectory(dir.withSeparator());
  struct Case {
    std::string printer;
    std::optional<std::string> refused;
  };
  const Case cases[] = {
      {dir.file("INDIV2.DAT"), dir.file("indiv2.dat")}, {dir.file("Marr2.Dat"), dir.file("marr2.dat")},
      {dir.file("NAME2.DAT"), dir.file("name2.dat")},   {dir.file("TREVOL.IDX"), dir.file("trevol.idx")},
      {dir.file("INDIV2.DAT.prn"), std::nullopt},       {elsewhere.file("INDIV2.DAT"), std::nullopt},
      {elsewhere.file("trevol.idx"), std::nullopt},
  };
  FileSystem files;
  for (const Case& c : cases) {
    ASSERT_EQ(::close(::open(c.printer.c_str(), O_WRONLY | O_CREAT, 0644)), 0) << c.printer;
    EXPECT_EQ(runFileThatIs(files, settings, c.printer, statusOf(c.printer)), c.refused) << c.printer;
  }
}

}  // namespace
}  // namespace trevol
