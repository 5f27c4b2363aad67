// Whole runs of the program over the in-memory disk: a full disk, an I/O
// error or refused access while the index is built, a chart is written or a
// RIN list is written reaches the error handler with the step that failed,
// every file is closed, and Abort ends the run with the screen kept.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>

#include "core/step_numbers.h"
#include "index/index_build_screen.h"
#include "index/index_file.h"
#include "platform/program_exit.h"
#include "session/session.h"
#include "testing/expected_rows.h"
#include "testing/memory_disk.h"
#include "testing/session_fixture.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::diagnosticLine;
using testing::DiskFault;
using testing::DiskOperation;

const std::string kUnknownError = "Unknown Error Encountered.  Program Terminating.";
const std::string kAbortOrRetry = "Enter <A>bort, or <R>etry";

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

  // Runs to the end and expects the failure reported with the line of what
  // failed, then Abort.
  void expectReportedThenAborted(StepNumber step, ErrorCode code, const std::string& whatFailed) {
    ProgramExit exit = runSession(context_, settings_);
    EXPECT_EQ(exit.screen, ProgramExit::Screen::Keep) << "Abort keeps the screen";
    int r = rowOf(diagnosticLine(step, code));
    ASSERT_NE(r, 0) << "no diagnostic line " << diagnosticLine(step, code) << " on\n" << console_.screen().text();
    EXPECT_EQ(console_.row(r + 1), kUnknownError);
    // The temporary index's name has 16 random hex digits.
    static const std::regex kRandom("-[0-9a-f]{16}\\.tmp");
    EXPECT_EQ(std::regex_replace(console_.row(r + 2), kRandom, "-<random>.tmp"), whatFailed);
    EXPECT_EQ(console_.row(r + 3), "");
    EXPECT_EQ(console_.row(r + 4), kAbortOrRetry);
    EXPECT_EQ(files_.openCount(), 0u) << "every file is closed";
    EXPECT_EQ(disk.openDescriptors(), 0u) << "every descriptor is closed";
  }
};

// The texts are plain pointers: GCC 12 at -O3 takes a table of strings
// for one read before it is made (a false "may be used uninitialized").
struct FaultCase {
  const char* what;
  DiskOperation operation;
  const char* pathPart;
  int error;
  bool chart;  // the fault strikes in the chart rather than in the build
  StepNumber step;
  ErrorCode code;
  const char* whatFailed;
};

TEST(DiskFaults, EachIsReportedWithItsStepAndCodeAndAbortClosesEverything) {
  const FaultCase cases[] = {
      {"full disk while the index is written", DiskOperation::Write, "trevol.idx", ENOSPC, false,
       step_number::kBuildWriteIndex, error_code::kDiskFull,
       "Could not write /paf/trevol.idx-<random>.tmp: No space left on device"},
      {"I/O error while the index is written", DiskOperation::Write, "trevol.idx", EIO, false,
       step_number::kBuildWriteIndex, error_code::kDeviceIoError,
       "Could not write /paf/trevol.idx-<random>.tmp: Input/output error"},
      {"index refused", DiskOperation::Open, "trevol.idx", EACCES, false, step_number::kBuildOpenIndex,
       error_code::kPermissionDenied, "Could not create /paf/trevol.idx-<random>.tmp: Permission denied"},
      {"read-only file system for the index", DiskOperation::Open, "trevol.idx", EROFS, false,
       step_number::kBuildOpenIndex, error_code::kPermissionDenied,
       "Could not create /paf/trevol.idx-<random>.tmp: Read-only file system"},
      {"too many open files at the family file", DiskOperation::Open, "marr2.dat", EMFILE, false,
       step_number::kBuildOpenFamilies, error_code::kTooManyFiles,
       "Could not open /paf/marr2.dat: Too many open files"},
      {"I/O error reading the individual file", DiskOperation::Read, "indiv2.dat", EIO, false,
       step_number::kBuildOpenIndividuals, error_code::kDeviceIoError,
       "Could not read /paf/indiv2.dat: Input/output error"},
      // The chart file is written when its buffer is full or at its close;
      // the failure reports the chart step that writes it.
      {"full disk in the chart file", DiskOperation::Write, "AHNTAF00.DAT", ENOSPC, true,
       step_number::kAhnentafelChartFile, error_code::kDiskFull,
       "Could not write /paf/AHNTAF00.DAT: No space left on device"},
      {"I/O error in the chart file", DiskOperation::Write, "AHNTAF00.DAT", EIO, true,
       step_number::kAhnentafelChartFile, error_code::kDeviceIoError,
       "Could not write /paf/AHNTAF00.DAT: Input/output error"},
      {"chart file refused", DiskOperation::Open, "AHNTAF00.DAT", EACCES, true, step_number::kPickOutputName,
       error_code::kPermissionDenied, "Could not create /paf/AHNTAF00.DAT: Permission denied"},
      // The RIN list is written through the descriptor that claimed it at
      // the main menu, every 50 RINs and at the end of the listing.
      {"full disk in the RIN list", DiskOperation::Write, "AHNLST00.DAT", ENOSPC, true, step_number::kAppendRin,
       error_code::kDiskFull, "Could not write /paf/AHNLST00.DAT: No space left on device"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    run.typeUpToMainMenu();
    if (c.chart) run.typeAhnentafelToDisk();
    run.console_.press("A");
    run.disk.addFault({c.operation, c.pathPart, c.error});
    run.expectReportedThenAborted(c.step, c.code, c.whatFailed);
  }
}

TEST(DiskFaults, RetryAfterAFullDiskIsFailure20AndTheNextAbortEnds) {
  ProgramRun run;
  run.typeUpToMainMenu();
  run.console_.press("RA");
  run.disk.addFault({DiskOperation::Write, "trevol.idx", ENOSPC});
  run.expectReportedThenAborted(step_number::kRetry, error_code::kRetryWithoutFailure,
                                "Retry cannot mend a failure that is not the printer's: Abort ends the program");
  EXPECT_NE(run.rowOf(diagnosticLine(step_number::kBuildWriteIndex, error_code::kDiskFull)), 0);
}

// With the descriptors used up (ulimit -n), the directory's lock cannot be
// taken: that is a failure to report, not a directory without data.
TEST(DiskFaults, ADirectoryThatCannotBeOpenedForItsLockIsAFailureNotMissingData) {
  struct Case {
    int error;
    ErrorCode code;
    const char* reason;
  };
  for (const Case& c : {Case{EMFILE, error_code::kTooManyFiles, "Too many open files"},
                        Case{EACCES, error_code::kPermissionDenied, "Permission denied"}}) {
    SCOPED_TRACE(c.reason);
    ProgramRun run;
    run.disk.addFault({DiskOperation::Open, "/paf", c.error});
    run.console_.typeLine("/paf").press("A");
    run.expectReportedThenAborted(step_number::kLockDirectory, c.code,
                                  std::string("Could not lock the directory /paf/: ") + c.reason);
  }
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
    run.expectReportedThenAborted(step_number::kIndexCheck, error_code::kPathAccessError,
                                  "Could not use /paf/trevol.idx: not a regular file");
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
  run.expectReportedThenAborted(step_number::kBuildOpenFamilies, error_code::kPathAccessError,
                                "Could not open /paf/marr2.dat: not a regular file");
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
  EXPECT_EQ(runSession(run.context_, run.settings_).screen, ProgramExit::Screen::Clear);
  EXPECT_EQ(run.disk.readFile("/paf/trevol.idx").size(), 7 * kIndexRecordLength);
}

// A temporary index of a killed run goes when the directory is taken,
// before the free space is counted; a directory of such a name stays and
// stops nothing.
TEST(IndexInPlace, LeftoversOfAKilledRunGoWhenTheDirectoryIsTakenAndNeverCountAgainstTheSpace) {
  ProgramRun run;
  run.disk.writeFile("/paf/trevol.idx-0123456789abcdef.tmp", std::string(1000, 'x'));
  run.disk.makeDirectory("/paf/trevol.idx-1111111111111111.tmp");
  std::uint64_t free = 0;
  ASSERT_EQ(run.disk.freeSpace("/paf", free), 0);
  // 50 bytes free beside the leftover: too few for the 84 bytes of the index.
  run.disk.setCapacity(UINT64_MAX - free + 50);
  run.typeUpToMainMenu();
  run.console_.press("Q");
  EXPECT_EQ(runSession(run.context_, run.settings_).screen, ProgramExit::Screen::Clear);
  EXPECT_EQ(run.disk.entries("/paf"), (std::vector<std::string>{"indiv2.dat", "marr2.dat", "name2.dat", "trevol.idx",
                                                                "trevol.idx-1111111111111111.tmp"}));
  EXPECT_EQ(run.disk.readFile("/paf/trevol.idx").size(), 7 * kIndexRecordLength);
}

// The existing-index screen says when the index does not fit the PAF files,
// whatever their dates: a database restored with old dates over another's
// gets the line, a copy with new dates of its own index does not.
TEST(IndexInPlace, TheExistingIndexScreenSaysWhenTheIndexDoesNotFitThePafFiles) {
  const std::string kNoFit = "              This index does not fit these PAF files; charts may be wrong.";
  // The index of the child over three generations, as the builder writes it.
  std::string own;
  {
    ProgramRun build;
    build.settings_.usePafDirectory("/paf/");
    build.settings_.indexFile = "/paf/trevol.idx";
    build.console_.typeLine("").typeLine("3");
    buildIndex(build.context_);
    own = build.disk.readFile("/paf/trevol.idx");
    ASSERT_EQ(own.size(), 7 * kIndexRecordLength);
  }
  std::string stranger = own;
  std::swap_ranges(stranger.begin() + 3 * 12 + 8, stranger.begin() + 3 * 12 + 10, stranger.begin() + 5 * 12 + 8);
  std::string otherBase = own;
  otherBase[10] = 2;  // the base's own family
  struct Case {
    const char* what;
    std::string index;
    std::int64_t pafDates;  // 0: as written, before the index
    bool said;
  };
  const Case cases[] = {
      {"its own index", own, 0, false},
      {"its own index, the PAF files copied after it", own, INT64_MAX, false},
      {"another database's people, restored with old dates", stranger, 0, true},
      {"the base's own family differs", otherBase, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun run;
    run.disk.writeFile("/paf/trevol.idx", c.index);
    if (c.pafDates != 0) {
      for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"}) {
        run.disk.setModified(std::string("/paf/") + name, c.pafDates);
      }
    }
    run.console_.typeLine("/paf");
    EXPECT_THROW(runSession(run.context_, run.settings_), testing::ScriptExhausted);
    int r = run.rowOf("              There is an existing index file for /paf");
    ASSERT_NE(r, 0) << run.console_.screen().text();
    EXPECT_EQ(run.console_.row(r + 1), c.said ? kNoFit : "");
    EXPECT_EQ(run.console_.row(c.said ? r + 3 : r + 2),
              "              Use <E>xisting Index file or <C>reate a new one ?");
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
  int openDirectory(const std::string& path) override {
    before(-1);
    return real_.openDirectory(path);
  }
  int openAt(int directory, const std::string& name, int flags, unsigned mode) override {
    before(directory);
    return real_.openAt(directory, name, flags, mode);
  }
  int lstatAt(int directory, const std::string& name, FileStatus& status) override {
    before(directory);
    return real_.lstatAt(directory, name, status);
  }
  int unlinkAt(int directory, const std::string& name) override {
    before(directory);
    return real_.unlinkAt(directory, name);
  }
  int renameAt(int directory, const std::string& from, const std::string& to) override {
    before(directory);
    return real_.renameAt(directory, from, to);
  }
  int listDirectoryAt(int directory, std::vector<std::string>& names) override {
    before(directory);
    return real_.listDirectoryAt(directory, names);
  }
  int syncDirectoryAt(int directory) override {
    before(directory);
    return real_.syncDirectoryAt(directory);
  }
  int fchmod(int fd, unsigned mode) override {
    before(fd);
    return real_.fchmod(fd, mode);
  }
  int readLink(const std::string& path, std::string& target) override {
    before(-1);
    return real_.readLink(path, target);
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
  int createDirectory(const std::string& path, unsigned mode) override {
    before(-1);
    return real_.createDirectory(path, mode);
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
  EXPECT_EQ(runSession(run.context_, run.settings_).screen, ProgramExit::Screen::Clear) << run.console_.screen().text();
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
