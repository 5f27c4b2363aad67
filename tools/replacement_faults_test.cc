// Every writer of a finished file puts it in place through the disk, so
// the in-memory disk's faults reach them all: whatever fails, and wherever
// the program is stopped, each target holds the whole old file or the whole
// new one, and no temporary file is left beside it.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "index/index_file.h"
#include "index/index_replacement.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "testing/memory_disk.h"
#include "tools/export/output_file.h"
#include "tools/import/database_replacement.h"
#include "tools/print/pdf_destination.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::DiskFault;
using testing::DiskOperation;
using testing::MemoryDisk;
using testing::ProgramStopped;

constexpr const char* kDirectory = "/d";

// The files a writer replaces, each with its old and its new contents.
using Contents = std::map<std::string, std::string>;

struct Writer {
  const char* name;
  Contents before;
  Contents after;
  // Writes the new contents; false when the writer reported a failure.
  std::function<bool(MemoryDisk&)> write;
};

std::string records(char fill, std::size_t count) { return std::string(count * kIndexRecordLength, fill); }

writer::PafDatabase database(const std::string& surname, int people) {
  writer::PafDatabase db;
  for (int i = 0; i < people; ++i) db.addPerson({.surname = surname, .given = {"P" + std::to_string(i), "", ""}});
  return db;
}

Contents pafFiles(const writer::PafDatabase& db) {
  writer::PafFileContents bytes = db.contents();
  return {{"indiv2.dat", bytes.individualFile}, {"marr2.dat", bytes.familyFile}, {"name2.dat", bytes.nameFile}};
}

std::vector<Writer> writers() {
  std::vector<Writer> all;
  std::string newIndex = records('\x07', 300);
  all.push_back(
      {"index", {{"trevol.idx", records('\x01', 5)}}, {{"trevol.idx", newIndex}}, [newIndex](MemoryDisk& disk) {
         FileSystem files(disk);
         try {
           TemporaryIndex index(files, std::string(kDirectory) + "/");
           for (std::size_t k = 0; k < newIndex.size() / kIndexRecordLength; ++k) {
             const auto* record = reinterpret_cast<const std::uint8_t*>(newIndex.data()) + k * kIndexRecordLength;
             index.file().write(static_cast<std::int64_t>(k + 1), {record, kIndexRecordLength});
           }
           index.commit(std::string(kDirectory) + "/trevol.idx");
           return true;
         } catch (const Failure&) {
           return false;
         }
       }});
  std::string gedcom = "0 HEAD\r\n" + std::string(5000, 'G') + "0 TRLR\r\n";
  all.push_back({"export", {{"out.ged", "an older GEDCOM"}}, {{"out.ged", gedcom}}, [gedcom](MemoryDisk& disk) {
                   gedcom_export::OutputFile file(disk, std::string(kDirectory) + "/out.ged");
                   file.stream() << gedcom;
                   return file.commit().empty();
                 }});
  std::string pdf = "%PDF-1.5\n" + std::string(5000, 'P') + "%%EOF\n";
  all.push_back({"PDF", {{"out.pdf", "an older PDF"}}, {{"out.pdf", pdf}}, [pdf](MemoryDisk& disk) {
                   print::PdfDestination destination(disk, std::string(kDirectory) + "/out.pdf", nullptr);
                   return destination.write(reinterpret_cast<const unsigned char*>(pdf.data()),
                                            static_cast<unsigned>(pdf.size())) &&
                          destination.commit();
                 }});
  writer::PafDatabase older = database("OLD", 3);
  writer::PafDatabase newer = database("NEWER", 40);
  all.push_back({"import", pafFiles(older), pafFiles(newer), [newer](MemoryDisk& disk) {
                   try {
                     gedcom::writeImportedDatabase(newer, kDirectory, gedcom::Overwrite::Replace, disk);
                     return true;
                   } catch (const gedcom::WriteFailed&) {
                     return false;
                   }
                 }});
  all.push_back({"writer", pafFiles(older), pafFiles(newer), [newer](MemoryDisk& disk) {
                   try {
                     newer.write(kDirectory, disk);
                     return true;
                   } catch (const std::system_error&) {
                     return false;
                   }
                 }});
  return all;
}

enum class Ending { Failed, Stopped };

struct Fault {
  const char* name;
  Ending ending;
  // Arms the fault, given how many bytes the disk holds.
  std::function<void(MemoryDisk&, std::uint64_t)> arm;
};

const Fault kFaults[] = {
    {"no space while writing", Ending::Failed,
     [](MemoryDisk& disk, std::uint64_t used) { disk.setCapacity(used + 2000); }},
    {"EIO at fsync", Ending::Failed,
     [](MemoryDisk& disk, std::uint64_t) {
       disk.addFault({DiskOperation::Sync, "", EIO});
     }},
    {"rename fails", Ending::Failed,
     [](MemoryDisk& disk, std::uint64_t) {
       disk.addFault({DiskOperation::Rename, "", EACCES, 0, 1});
     }},
    {"stop before rename", Ending::Stopped,
     [](MemoryDisk& disk, std::uint64_t) {
       disk.addFault({.operation = DiskOperation::Rename, .pathPart = "", .error = 0, .stops = true});
     }},
};

std::uint64_t bytesOf(const Contents& files) {
  std::uint64_t total = 0;
  for (const auto& [name, bytes] : files) total += bytes.size();
  return total;
}

std::vector<std::string> namesOf(const Contents& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

TEST(ReplacementFaults, EveryWriterLeavesTheWholeOldFileOrTheWholeNewOneWhateverFails) {
  for (const Writer& w : writers()) {
    for (const Fault& fault : kFaults) {
      SCOPED_TRACE(std::string(w.name) + " x " + fault.name);
      MemoryDisk disk;
      disk.makeDirectory(kDirectory);
      for (const auto& [name, bytes] : w.before) disk.writeFile(std::string(kDirectory) + "/" + name, bytes);
      fault.arm(disk, bytesOf(w.before));
      bool stopped = false;
      bool written = false;
      try {
        written = w.write(disk);
      } catch (const ProgramStopped&) {
        stopped = true;
      }
      EXPECT_EQ(stopped, fault.ending == Ending::Stopped);
      if (!stopped) {
        EXPECT_FALSE(written) << "the failure went unreported";
      }
      disk.clearFaults();
      disk.setCapacity(UINT64_MAX);
      // What a stopped import left is put right by the next one, first thing.
      if (std::string(w.name) == "import") gedcom::recoverInterruptedImport(disk, kDirectory);
      bool allOld = true;
      bool allNew = true;
      for (const auto& [name, bytes] : w.before) {
        std::string held = disk.readFile(std::string(kDirectory) + "/" + name);
        EXPECT_TRUE(held == bytes || held == w.after.at(name)) << name << " holds a part: " << held.size() << " bytes";
        allOld &= held == bytes;
        allNew &= held == w.after.at(name);
      }
      // The import replaces the database as a whole, never a file of it.
      if (std::string(w.name) == "import") {
        EXPECT_TRUE(allOld || allNew);
      }
      EXPECT_EQ(disk.entries(kDirectory), namesOf(w.before)) << "a temporary file was left";
    }
  }
}

TEST(ReplacementFaults, WithoutAFaultEveryWriterPutsTheNewFileInPlaceWithTheOldFilesPermissions) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    MemoryDisk disk;
    disk.makeDirectory(kDirectory);
    for (const auto& [name, bytes] : w.before) {
      disk.writeFile(std::string(kDirectory) + "/" + name, bytes);
      disk.setPermissions(std::string(kDirectory) + "/" + name, 0640);
    }
    EXPECT_TRUE(w.write(disk));
    for (const auto& [name, bytes] : w.after) {
      EXPECT_EQ(disk.readFile(std::string(kDirectory) + "/" + name), bytes) << name;
      // The import makes a database of its own, with the files' usual bits.
      if (std::string(w.name) != "import") {
        EXPECT_EQ(disk.permissions(std::string(kDirectory) + "/" + name), 0640u);
      }
    }
    EXPECT_EQ(disk.entries(kDirectory), namesOf(w.after));
  }
}

// A companion's output whose file cannot be made is said of its directory
// where the fault is the directory's, in the same words from the export and
// the PDF, and of the output itself otherwise; never of the temporary file.
TEST(ReplacementFaults, AnOutputThatCannotBeMadeIsSaidOfItsDirectory) {
  struct Case {
    // 0 for a directory that is not there.
    int error;
    std::string fault;
  };
  const Case cases[] = {
      {0, "the directory /d of /d/out does not exist"},
      {EACCES, "the directory /d of /d/out cannot be written: Permission denied"},
      {EROFS, "the directory /d of /d/out cannot be written: Read-only file system"},
      {ENOSPC, "cannot write /d/out: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    MemoryDisk disk;
    if (c.error != 0) {
      disk.makeDirectory(kDirectory);
      disk.addFault({DiskOperation::Open, ".trevol-", c.error});
    }
    std::string output = std::string(kDirectory) + "/out";
    std::string exported;
    try {
      gedcom_export::OutputFile file(disk, output);
    } catch (const gedcom_export::OutputNotMade& notMade) {
      exported = notMade.what();
    } catch (const std::system_error& failed) {
      exported = failed.what();
    }
    EXPECT_EQ(exported, c.fault);
    print::PdfDestination pdf(disk, output, nullptr);
    const unsigned char byte = '%';
    EXPECT_FALSE(pdf.write(&byte, 1));
    EXPECT_EQ(pdf.error(), c.error == ENOSPC ? c.fault : c.fault + "; no PDF written");
  }
}

}  // namespace
}  // namespace trevol
