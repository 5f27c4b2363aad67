// The files a chart writes, taken away while it writes them: each is
// written again, whole, under a name claimed afresh, and nothing is written
// into what took its place.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "lists/output_file_names.h"
#include "lists/rin_lists.h"
#include "platform/failure.h"
#include "testing/memory_disk.h"

namespace trevol {
namespace {

constexpr StepNumber kStep{700};

// One file kind as a chart writes it: something before the file is taken
// away, something after, and what the whole file then holds.
struct WrittenFile {
  std::function<void()> writeBefore;
  std::function<std::optional<WrittenAgain>()> keep;
  std::function<void()> writeAfter;
  std::function<std::optional<WrittenAgain>()> close;
  std::string name;
  std::string whole;
};

std::string focusBytes(std::initializer_list<Rin> rins) {
  std::string bytes = "Carters" + std::string(kFocusNameLength - 7, ' ') + std::string(kFocusFileLength - 41, '\0');
  for (Rin rin : rins) bytes[41 + rin / 8] = static_cast<char>(bytes[41 + rin / 8] | (1 << (rin % 8)));
  return bytes;
}

// The chart file: a text file of the chart's lines.
WrittenFile chartFile(FileSystem& files, std::unique_ptr<TextFile>& file) {
  file = claimOutputTextFile(files, "/paf/", "AHNTAF");
  return WrittenFile{
      .writeBefore = [&] { file->writeLine("page 1"); },
      .keep = [&] { return keepReachable(file); },
      .writeAfter = [&] { file->writeLine("page 2"); },
      .close = [&]() -> std::optional<WrittenAgain> {
        std::optional<WrittenAgain> moved = keepReachable(file);
        file->close();
        return moved;
      },
      .name = "/paf/AHNTAF00.DAT",
      .whole = "page 1\r\npage 2\r\n",
  };
}

WrittenFile rinList(FileSystem& files, std::optional<RinSaver>& rins) {
  rins.emplace(claimOutputTextFile(files, "/paf/", "AHNLST"));
  return WrittenFile{
      .writeBefore = [&] { rins->save(7); },
      .keep = [&] { return rins->keepOnDisk(); },
      .writeAfter = [&] { rins->save(40000); },
      .close = [&] { return rins->close(); },
      .name = "/paf/AHNLST00.DAT",
      .whole = " 7 \r\n 40000 \r\n",
  };
}

WrittenFile focusFile(FileSystem& files, std::optional<RinSaver>& rins) {
  rins.emplace(createFocusFile(files, "/paf/", "Carters"));
  return WrittenFile{
      .writeBefore = [&] { rins->save(1); },
      .keep = [&] { return rins->keepOnDisk(); },
      .writeAfter = [&] { rins->save(10); },
      .close = [&] { return rins->close(); },
      .name = "/paf/IFOCUS00.DAT",
      .whole = focusBytes({1, 10}),
  };
}

enum class Kind { ChartFile, RinList, FocusFile };
enum class TakenAway { Removed, ByADirectory, ByALink };
enum class NoticedAt { Flush, Close };

struct Case {
  const char* what;
  TakenAway how;
  // The removed file's name is free again; the others are held.
  const char* writtenTo;
};

const Case kTakenAway[] = {
    {"removed", TakenAway::Removed, "00"},
    {"replaced by a directory", TakenAway::ByADirectory, "01"},
    {"replaced by a link", TakenAway::ByALink, "01"},
};

void takeAway(testing::MemoryDisk& disk, const std::string& name, TakenAway how) {
  ASSERT_EQ(disk.unlink(name), 0);
  if (how == TakenAway::ByADirectory) disk.makeDirectory(name);
  if (how == TakenAway::ByALink) disk.makeLink(name, "/paf/other.txt");
}

TEST(FilesTakenAwayWhileWritten, AreWrittenAgainWholeUnderANameClaimedAfresh) {
  for (Kind kind : {Kind::ChartFile, Kind::RinList, Kind::FocusFile}) {
    for (const Case& c : kTakenAway) {
      for (NoticedAt noticed : {NoticedAt::Flush, NoticedAt::Close}) {
        SCOPED_TRACE(std::string(c.what) + (noticed == NoticedAt::Flush ? ", at a flush" : ", at the close") +
                     ", kind " + std::to_string(static_cast<int>(kind)));
        testing::MemoryDisk disk;
        disk.makeDirectory("/paf");
        disk.writeFile("/paf/other.txt", "another file");
        FileSystem files(disk);
        StepScope scope(kStep);
        std::unique_ptr<TextFile> text;
        std::optional<RinSaver> rins;
        WrittenFile file = kind == Kind::ChartFile ? chartFile(files, text)
                           : kind == Kind::RinList ? rinList(files, rins)
                                                   : focusFile(files, rins);
        file.writeBefore();
        EXPECT_EQ(file.keep(), std::nullopt) << "still where it was";
        takeAway(disk, file.name, c.how);
        const std::string now = file.name.substr(0, file.name.size() - 6) + c.writtenTo + ".DAT";
        if (noticed == NoticedAt::Flush) {
          EXPECT_EQ(file.keep(), (WrittenAgain{file.name, now}));
          file.writeAfter();
          EXPECT_EQ(file.close(), std::nullopt) << "noticed once";
        } else {
          file.writeAfter();
          EXPECT_EQ(file.close(), (WrittenAgain{file.name, now}));
        }
        EXPECT_EQ(disk.readFile(now), file.whole);
        EXPECT_EQ(disk.readFile("/paf/other.txt"), "another file");
        if (c.how == TakenAway::ByALink) {
          EXPECT_EQ(disk.linkTarget(file.name), "/paf/other.txt");
        }
        EXPECT_EQ(disk.openDescriptors(), 0u);
      }
    }
  }
}

// Where no new file can be made, the failure says that the file was taken
// away, and the system's reason is on the row below.
TEST(FilesTakenAwayWhileWritten, ThatCannotBeWrittenAgainAreAFailureThatSaysSo) {
  testing::MemoryDisk disk;
  disk.makeDirectory("/paf");
  FileSystem files(disk);
  StepScope scope(kStep);
  std::unique_ptr<TextFile> file = claimOutputTextFile(files, "/paf/", "DESDAT");
  file->writeLine("page 1");
  ASSERT_EQ(disk.unlink("/paf/DESDAT00.DAT"), 0);
  disk.addFault({testing::DiskOperation::Open, "/paf/DESDAT", EACCES});
  try {
    keepReachable(file);
    FAIL() << "a file nobody can reach must not be written on";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), kStep);
    EXPECT_EQ(failure.code(), error_code::kPermissionDenied);
    EXPECT_EQ(failure.detail().text(),
              "Could not keep /paf/DESDAT00.DAT: taken away while written; no new file holds it");
    EXPECT_EQ(failure.detail().note, "Could not create /paf/DESDAT00.DAT: Permission denied");
  }
}

// At a page end the bytes go to disk every time, so that a hard kill loses
// at most a page, while the name is looked up only once its interval has
// passed: a file taken away is noticed at the first page end after that.
TEST(FilesTakenAwayWhileWritten, AtAPageEndGoToDiskEveryTimeAndAreNoticedOnceTheLookUpIsDue) {
  struct PageEndCase {
    Kind kind;
    const char* name;
    std::string firstPages;
    std::string whole;
  };
  const PageEndCase cases[] = {
      {Kind::ChartFile, "/paf/AHNTAF00.DAT", "page 1\r\npage 2\r\n", "page 1\r\npage 2\r\npage 3\r\n"},
      {Kind::RinList, "/paf/AHNLST00.DAT", " 1 \r\n 2 \r\n", " 1 \r\n 2 \r\n 3 \r\n"},
      {Kind::FocusFile, "/paf/IFOCUS00.DAT", focusBytes({1, 2}), focusBytes({1, 2, 3})},
  };
  for (const PageEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::MemoryDisk disk;
    disk.makeDirectory("/paf");
    FileSystem files(disk);
    StepScope scope(kStep);
    std::unique_ptr<TextFile> chart;
    std::optional<RinSaver> rins;
    NameWatch watch;
    if (c.kind == Kind::ChartFile) chart = claimOutputTextFile(files, "/paf/", "AHNTAF");
    if (c.kind == Kind::RinList) rins.emplace(claimOutputTextFile(files, "/paf/", "AHNLST"));
    if (c.kind == Kind::FocusFile) rins.emplace(createFocusFile(files, "/paf/", "Carters"));
    auto writePage = [&](int page) {
      if (chart) {
        chart->writeLine("page " + std::to_string(page));
      } else {
        rins->save(static_cast<Rin>(page));
      }
    };
    auto pageEnd = [&] { return chart ? keepReachableAtPageEnd(chart, watch) : rins->keepOnDiskAtPageEnd(); };

    writePage(1);
    EXPECT_EQ(pageEnd(), std::nullopt) << "the first page end looks the name up";
    writePage(2);
    EXPECT_EQ(pageEnd(), std::nullopt);
    EXPECT_EQ(disk.readFile(c.name), c.firstPages) << "each page on disk at its end";

    ASSERT_EQ(disk.unlink(c.name), 0);
    std::this_thread::sleep_for(NameWatch::kNameLookUpInterval + std::chrono::milliseconds(10));
    writePage(3);
    // A removed file's own name is free again.
    const std::string now = c.name;
    EXPECT_EQ(pageEnd(), (WrittenAgain{c.name, now})) << "noticed once the look-up is due";
    EXPECT_EQ(disk.readFile(now), c.whole);
    if (chart) {
      EXPECT_EQ(keepReachable(chart), std::nullopt) << "noticed once";
      chart->close();
    } else {
      EXPECT_EQ(rins->close(), std::nullopt) << "noticed once";
    }
    EXPECT_EQ(disk.openDescriptors(), 0u);
  }
}

}  // namespace
}  // namespace trevol
