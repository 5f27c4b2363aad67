// The database is read at one moment at which no import replaced it: a
// file replaced while the three are read makes the export read them all
// again, a journal that appears meanwhile stops it, and files that never
// stay still are refused rather than read as a mix.

#include "tools/export/database_snapshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/temp_dir.h"
#include "writer/paf_writer.h"

namespace trevol::gedcom_export {
namespace {

using ::trevol::testing::TempDir;

void writePeople(const std::string& directory, int count) {
  writer::PafDatabase db;
  for (int i = 0; i < count; ++i) {
    writer::Person p;
    p.surname = "Doe";
    db.addPerson(p);
  }
  db.write(directory);
}

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    writePeople(paf_.path(), 3);
    writePeople(next_.path(), 5);
  }

  // What an import does to one file: a new file renamed over it.
  void replaceIndividuals() {
    std::filesystem::copy_file(next_.file("indiv2.dat"), paf_.file(".new"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(paf_.file(".new"), paf_.file("indiv2.dat"));
  }

  TempDir paf_;
  TempDir next_;
  int reads_ = 0;
};

TEST_F(Snapshot, FilesThatStayStillAreReadOnce) {
  DatabaseSnapshot database(paf_.path(), [&] { ++reads_; });
  EXPECT_EQ(reads_, 1);
  EXPECT_EQ(database.files().individualRecordCount(), 4);
}

TEST_F(Snapshot, AFileReplacedWhileReadingIsReadAgainWithTheOthers) {
  DatabaseSnapshot database(paf_.path(), [&] {
    if (++reads_ == 1) replaceIndividuals();
  });
  EXPECT_EQ(reads_, 2);
  EXPECT_EQ(database.files().individualRecordCount(), 6) << "the new file, read whole again";
}

TEST_F(Snapshot, AJournalThatAppearsWhileReadingStopsIt) {
  try {
    DatabaseSnapshot database(paf_.path(), [&] { paf_.write(gedcom::kImportJournal, "token\n"); });
    FAIL() << "the export read a directory an import had begun to replace";
  } catch (const ExportRefused& refused) {
    EXPECT_NE(std::string(refused.what()).find("its journal .trevol-import-journal is there"), std::string::npos)
        << refused.what();
  }
}

TEST_F(Snapshot, FilesThatKeepChangingAreRefused) {
  try {
    DatabaseSnapshot database(paf_.path(), [&] {
      ++reads_;
      replaceIndividuals();
    });
    FAIL() << "files that changed on every read were taken";
  } catch (const ExportRefused& refused) {
    EXPECT_NE(std::string(refused.what()).find("kept changing while they were read"), std::string::npos)
        << refused.what();
  }
  EXPECT_EQ(reads_, 3);
}

}  // namespace
}  // namespace trevol::gedcom_export
