// Whole runs of the program over the in-memory disk: a full disk, an I/O
// error or refused access while the index is built, a chart is written or a
// RIN list is written reaches the error handler with the step that failed,
// every file is closed, and Abort ends the run with the screen kept.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "core/step_numbers.h"
#include "index/index_file.h"
#include "platform/program_exit.h"
#include "session/session.h"
#include "testing/memory_disk.h"
#include "testing/session_fixture.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::DiskFault;
using testing::DiskOperation;

const std::string kUnknownError = "Unknown Error Encountered.  Program Terminating.";
const std::string kAbortOrRetry = "Enter <A>bort, or <R>etry";

std::string diagnosticLine(StepNumber step, ErrorCode code) {
  std::string stepText = " " + std::to_string(step.value);
  return stepText + std::string(15 - stepText.size(), ' ') + std::to_string(code.value);
}

// A child with both parents and all four grandparents, written by the PAF
// writer and copied onto the in-memory disk under /paf.
void putThreeGenerations(testing::MemoryDisk& disk) {
  writer::PafDatabase database;
  auto person = [&](const char* surname, const char* given, char sex) {
    return database.addPerson({.surname = surname, .given = {given, "", ""}, .sex = sex});
  };
  Rin child = person("MILLER", "Anna", 'F');
  Rin father = person("MILLER", "Jakob", 'M');
  Rin mother = person("BAUER", "Eva", 'F');
  database.setParents(child, database.marry(father, mother));
  database.setParents(father, database.marry(person("MILLER", "Hans", 'M'), person("KOCH", "Grete", 'F')));
  database.setParents(mother, database.marry(person("BAUER", "Karl", 'M'), person("LANG", "Marie", 'F')));
  testing::TempDir dir;
  database.write(dir.path());
  disk.makeDirectory("/paf");
  for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"}) {
    disk.writeFile(std::string("/paf/") + name, dir.read(name));
  }
}

// One run of the program with its real builder and charts.
struct ProgramRun : testing::MemoryDiskSession {
  ProgramRun() { putThreeGenerations(disk); }

  // The directory, a new index of the child over three generations.
  void typeUpToMainMenu() { console_.typeLine("/paf").typeLine("1").typeLine("3"); }
  // An Ahnentafel chart with RINs saved to a text list, written to disk.
  void typeAhnentafelToDisk() {
    console_.press("AYYT").typeLine("");
    console_.press("D").typeLine("Tim");
  }

  int rowOf(const std::string& text) const {
    for (int r = 1; r <= kScreenRows; ++r) {
      if (console_.row(r) == text) return r;
    }
    return 0;
  }

  // Runs to the end and expects the failure reported, then Abort.
  void expectReportedThenAborted(StepNumber step, ErrorCode code) {
    ProgramExit exit = runSession(context_);
    EXPECT_EQ(exit.screen, ProgramExit::Screen::Keep) << "Abort keeps the screen";
    int r = rowOf(diagnosticLine(step, code));
    ASSERT_NE(r, 0) << "no diagnostic line " << diagnosticLine(step, code) << " on\n" << console_.screen().text();
    EXPECT_EQ(console_.row(r + 1), kUnknownError);
    EXPECT_EQ(console_.row(r + 3), kAbortOrRetry);
    EXPECT_EQ(files_.openCount(), 0u) << "every file is closed";
    EXPECT_EQ(disk.openDescriptors(), 0u) << "every descriptor is closed";
  }

};

struct FaultCase {
  const char* what;
  DiskFault fault;
  bool chart;  // the fault strikes in the chart rather than in the build
  StepNumber step;
  ErrorCode code;
};

TEST(DiskFaults, EachIsReportedWithItsStepAndCodeAndAbortClosesEverything) {
  const FaultCase cases[] = {
      {"full disk while the index is written", {DiskOperation::Write, "trevol.idx", ENOSPC}, false,
       step_number::kBuildWriteIndex, error_code::kDiskFull},
      {"I/O error while the index is written", {DiskOperation::Write, "trevol.idx", EIO}, false,
       step_number::kBuildWriteIndex, error_code::kDeviceIoError},
      {"index refused", {DiskOperation::Open, "trevol.idx", EACCES}, false, step_number::kBuildOpenIndex,
       error_code::kPermissionDenied},
      {"read-only file system for the index", {DiskOperation::Open, "trevol.idx", EROFS}, false,
       step_number::kBuildOpenIndex, error_code::kPermissionDenied},
      {"too many open files at the family file", {DiskOperation::Open, "marr2.dat", EMFILE}, false,
       step_number::kBuildOpenFamilies, error_code::kTooManyFiles},
      {"I/O error reading the individual file", {DiskOperation::Read, "indiv2.dat", EIO}, false,
       step_number::kBuildOpenIndividuals, error_code::kDeviceIoError},
      // The chart file is written when its buffer is full or at its close;
      // the failure reports the step that opened it.
      {"full disk in the chart file", {DiskOperation::Write, "AHNTAF00.DAT", ENOSPC}, true,
       step_number::kAhnentafelChartFile, error_code::kDiskFull},
      {"I/O error in the chart file", {DiskOperation::Write, "AHNTAF00.DAT", EIO}, true,
       step_number::kAhnentafelChartFile, error_code::kDeviceIoError},
      {"chart file refused", {DiskOperation::Open, "AHNTAF00.DAT", EACCES}, true,
       step_number::kPickOutputName, error_code::kPermissionDenied},
      // The RIN list is written through the descriptor that claimed it at
      // the main menu, every 50 RINs and at the end of the listing.
      {"full disk in the RIN list", {DiskOperation::Write, "AHNLST00.DAT", ENOSPC}, true,
       step_number::kAppendRin, error_code::kDiskFull},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    run.typeUpToMainMenu();
    if (c.chart) run.typeAhnentafelToDisk();
    run.console_.press("A");
    run.disk.addFault(c.fault);
    run.expectReportedThenAborted(c.step, c.code);
  }
}

TEST(DiskFaults, RetryAfterAFullDiskIsFailure20AndTheNextAbortEnds) {
  ProgramRun run;
  run.typeUpToMainMenu();
  run.console_.press("RA");
  run.disk.addFault({DiskOperation::Write, "trevol.idx", ENOSPC});
  run.expectReportedThenAborted(step_number::kRetry, error_code::kRetryWithoutFailure);
  EXPECT_NE(run.rowOf(diagnosticLine(step_number::kBuildWriteIndex, error_code::kDiskFull)), 0);
}


TEST(IndexInPlace, AnIndexNameHeldByALinkOrAFifoIsAFailureWithNothingWritten) {
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "link" : "FIFO");
    ProgramRun run;
    run.disk.makeDirectory("/elsewhere");
    run.disk.writeFile("/elsewhere/precious", "precious");
    if (link) {
      run.disk.makeLink("/paf/trevol.idx", "/elsewhere/precious");
    } else {
      run.disk.makeFifo("/paf/trevol.idx");
    }
    run.console_.typeLine("/paf").press("A");
    run.expectReportedThenAborted(step_number::kIndexCheck, error_code::kPathAccessError);
    EXPECT_EQ(run.disk.readFile("/elsewhere/precious"), "precious");
    EXPECT_EQ(run.disk.opens("trevol.idx"), 0);
  }
}

TEST(IndexInPlace, APafFileThatIsAFifoIsRefusedWithoutBeingOpened) {
  ProgramRun run;
  run.disk.unlink("/paf/marr2.dat");
  run.disk.makeFifo("/paf/marr2.dat");
  run.typeUpToMainMenu();
  run.console_.press("A");
  run.expectReportedThenAborted(step_number::kBuildOpenFamilies, error_code::kPathAccessError);
  EXPECT_EQ(run.disk.opens("marr2.dat"), 0);
}

TEST(IndexInPlace, PafFilesReachedThroughLinksAreRead) {
  ProgramRun run;
  run.disk.makeDirectory("/data");
  for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"}) {
    run.disk.writeFile(std::string("/data/") + name, run.disk.readFile(std::string("/paf/") + name));
    run.disk.unlink(std::string("/paf/") + name);
    run.disk.makeLink(std::string("/paf/") + name, std::string("/data/") + name);
  }
  run.typeUpToMainMenu();
  run.console_.press("Q");
  EXPECT_EQ(runSession(run.context_).screen, ProgramExit::Screen::Clear);
  EXPECT_EQ(run.disk.readFile("/paf/trevol.idx").size(), 7 * kIndexRecordLength);
}

TEST(IndexInPlace, TheExistingIndexScreenSaysWhenThePafFilesChangedSinceTheBuild) {
  const std::string kChanged = "              The PAF files have changed since this index was built.";
  struct Case {
    const char* changed;  // the file written after the index, if any
    bool said;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"indiv2.dat", true}, Case{"marr2.dat", true},
                        Case{"name2.dat", false}}) {
    SCOPED_TRACE(c.changed ? c.changed : "none");
    ProgramRun run;
    run.disk.writeFile("/paf/trevol.idx", std::string("\0\0\0\0\0\0\xf0\x3f\x01\0\0\0", 12));
    if (c.changed) run.disk.setModified(std::string("/paf/") + c.changed, INT64_MAX);
    run.console_.typeLine("/paf");
    EXPECT_THROW(runSession(run.context_), testing::ScriptExhausted);
    int r = run.rowOf("              There is an existing index file for /paf");
    ASSERT_NE(r, 0) << run.console_.screen().text();
    EXPECT_EQ(run.console_.row(r + 1), c.said ? kChanged : "");
    EXPECT_EQ(run.console_.row(c.said ? r + 3 : r + 2), "              Use <E>xisting Index file or <C>reate a new one ?");
  }
}

}  // namespace
}  // namespace trevol

namespace trevol {
namespace {

// The disk of the system, which cuts the individual and name files of the
// PAF directory to nothing on disk once the chart has opened them: the
// chart opens the name file after the individual file, and the first call
// after that which is not on the name file finds both cut.
class CuttingDisk final : public Disk {
 public:
  explicit CuttingDisk(std::string directory) : directory_(std::move(directory)) {}
  int open(const std::string& path, int flags, unsigned mode) override {
    before(-1);
    int fd = real_.open(path, flags, mode);
    if (path.ends_with("name2.dat") && fd >= 0 && !cut_) nameFd_ = fd;
    return fd;
  }
  long pread(int fd, void* data, std::size_t size, std::uint64_t offset) override {
    before(fd);
    return real_.pread(fd, data, size, offset);
  }
  long pwrite(int fd, const void* data, std::size_t size, std::uint64_t offset) override {
    before(fd);
    return real_.pwrite(fd, data, size, offset);
  }
  long write(int fd, const void* data, std::size_t size) override {
    before(fd);
    return real_.write(fd, data, size);
  }
  int fstat(int fd, FileStatus& status) override {
    before(fd);
    return real_.fstat(fd, status);
  }
  int stat(const std::string& path, FileStatus& status) override {
    before(-1);
    return real_.stat(path, status);
  }
  int lstat(const std::string& path, FileStatus& status) override {
    before(-1);
    return real_.lstat(path, status);
  }
  int ftruncate(int fd, std::uint64_t length) override {
    before(fd);
    return real_.ftruncate(fd, length);
  }
  int fsync(int fd) override {
    before(fd);
    return real_.fsync(fd);
  }
  int close(int fd) override {
    before(-1);
    return real_.close(fd);
  }
  int unlink(const std::string& path) override {
    before(-1);
    return real_.unlink(path);
  }
  int rename(const std::string& from, const std::string& to) override {
    before(-1);
    return real_.rename(from, to);
  }
  int syncDirectory(const std::string& path) override {
    before(-1);
    return real_.syncDirectory(path);
  }
  int listDirectory(const std::string& path, std::vector<std::string>& names) override {
    before(-1);
    return real_.listDirectory(path, names);
  }
  int freeSpace(const std::string& path, std::uint64_t& bytes) override {
    before(-1);
    return real_.freeSpace(path, bytes);
  }
  int lockDirectory(const std::string& path) override {
    before(-1);
    return real_.lockDirectory(path);
  }

  bool cut() const { return cut_; }

 private:
  void before(int fd) {
    if (nameFd_ < 0 || fd == nameFd_) return;
    nameFd_ = -1;
    cut_ = true;
    for (const char* name : {"/indiv2.dat", "/name2.dat"}) std::filesystem::resize_file(directory_ + name, 0);
  }

  Disk& real_ = posixDisk();
  std::string directory_;
  int nameFd_ = -1;
  bool cut_ = false;
};

// The Ahnentafel chart file of a run over three generations in `dir`.
std::string chartFileOfARun(const testing::TempDir& dir, Disk& disk) {
  testing::SessionFixture run(disk);
  run.console_.typeLine(dir.path()).typeLine("1").typeLine("3");
  run.console_.press("ANN").press("D").typeLine("Tim").press("QK");
  EXPECT_EQ(runSession(run.context_).screen, ProgramExit::Screen::Clear) << run.console_.screen().text();
  return dir.read("AHNTAF00.DAT");
}

TEST(PafFilesCutShort, AChartWhosePafFilesAreCutShortOnDiskAfterOpeningCompletesFromMemory) {
  testing::MemoryDisk source;
  putThreeGenerations(source);
  auto copyDatabase = [&](const testing::TempDir& dir) {
    for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"}) {
      dir.write(name, source.readFile(std::string("/paf/") + name));
    }
  };
  testing::TempDir whole;
  copyDatabase(whole);
  std::string expected = chartFileOfARun(whole, posixDisk());
  ASSERT_NE(expected.find("BAUER, Karl"), std::string::npos);

  testing::TempDir cut;
  copyDatabase(cut);
  CuttingDisk cutting(cut.path());
  EXPECT_EQ(chartFileOfARun(cut, cutting), expected);
  EXPECT_TRUE(cutting.cut());
  EXPECT_EQ(cut.read("indiv2.dat"), "") << "the file on disk was cut short during the chart";
}

}  // namespace
}  // namespace trevol
