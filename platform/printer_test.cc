#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "testing/processes.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

ErrorCode faultCode(PrinterPort& printer, std::string_view bytes) {
  StepScope scope(StepNumber{7});
  try {
    printer.write(bytes);
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), StepNumber{7});
    return failure.code();
  }
  return ErrorCode{0};
}

TEST(DevicePrinterTest, AFileTargetCollectsTheBytesUnchangedAcrossCharts) {
  testing::TempDir dir;
  DevicePrinter printer(dir.file("printout.prn"));
  printer.write(
      "\x1b"
      "E\r\n\x0c\xe9");
  printer.close();
  printer.write("second chart");
  printer.close();
  EXPECT_EQ(dir.read("printout.prn"),
            "\x1b"
            "E\r\n\x0c\xe9"
            "second chart");
}

TEST(DevicePrinterTest, ATargetThatCannotBeOpenedIsADeviceFault) {
  testing::TempDir dir;
  DevicePrinter inMissingDirectory(dir.file("no-such-dir/printout.prn"));
  EXPECT_EQ(faultCode(inMissingDirectory, "x"), error_code::kPrinterDeviceFault);

  // A device that is not attached is reported, not created as a plain file.
  const std::string device = "/dev/trevol-test-no-such-printer";
  DevicePrinter missingDevice(device);
  EXPECT_EQ(faultCode(missingDevice, "x"), error_code::kPrinterDeviceFault);
  struct stat info {};
  EXPECT_NE(::stat(device.c_str(), &info), 0) << device << " was created";
}

TEST(DevicePrinterTest, AfterItsFirstBytesADeviceIsHandedThemAtEachFlush) {
  testing::TempDir dir;
  DevicePrinter printer(dir.file("printout.prn"));
  // At once: a printer that is not on line shows where the chart first
  // sends to it.
  printer.write(
      "\x1b"
      "E");
  EXPECT_EQ(dir.read("printout.prn"),
            "\x1b"
            "E");
  printer.write("line 1\r\n");
  printer.write("line 2\r\n");
  EXPECT_EQ(dir.read("printout.prn"),
            "\x1b"
            "E")
      << "the page is not complete";
  printer.flush();
  EXPECT_EQ(dir.read("printout.prn"),
            "\x1b"
            "Eline 1\r\nline 2\r\n");
  printer.write("\f\r\n");
  printer.close();
  EXPECT_EQ(dir.read("printout.prn"),
            "\x1b"
            "Eline 1\r\nline 2\r\n\f\r\n")
      << "what it was given still goes";
}

// What the printer is opened on decides, at once: a file of the program's
// own is refused, and a FIFO that no program reads is not on line (the
// open does not wait for a reader).
TEST(DevicePrinterTest, APrinterThatIsAFileOfTheProgramOrNotReadyIsRefusedAtOnce) {
  testing::TempDir dir;
  dir.write("indiv2.dat", "records");
  ASSERT_EQ(::symlink(dir.file("indiv2.dat").c_str(), dir.file("link.prn").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.file("unread.fifo").c_str(), 0600), 0);
  struct stat guarded {};
  ASSERT_EQ(::stat(dir.file("indiv2.dat").c_str(), &guarded), 0);
  // A name the database's file is found by is refused before any byte
  // goes to the file the open made.
  PrinterRefusal refuse = [&](const std::string& path, const FileStatus& printer) -> std::optional<std::string> {
    if (printer.device == guarded.st_dev && printer.inode == guarded.st_ino)
      return "it is the database's file indiv2.dat";
    if (path == dir.file("INDIV2.DAT")) return "it is the database's file indiv2.dat";
    return std::nullopt;
  };
  struct Case {
    std::string target;
    std::string failure;  // the row under the printer message; empty: printed
  };
  const std::string refused = ": it is the database's file indiv2.dat";
  const Case cases[] = {
      {dir.file("indiv2.dat"), "Could not open the printer " + dir.file("indiv2.dat") + refused},
      {dir.file("link.prn"), "Could not open the printer " + dir.file("link.prn") + refused},
      {dir.file("INDIV2.DAT"), "Could not open the printer " + dir.file("INDIV2.DAT") + refused},
      {dir.file("unread.fifo"),
       "Could not open the printer " + dir.file("unread.fifo") + ": No such device or address"},
      {dir.file("printout.prn"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    DevicePrinter printer(c.target, {}, {}, refuse);
    StepScope scope(StepNumber{7});
    try {
      printer.write(
          "\x1b"
          "E");
      printer.finish();
      EXPECT_EQ(c.failure, "") << "printed";
      EXPECT_EQ(dir.read("printout.prn"),
                "\x1b"
                "E");
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), error_code::kPrinterDeviceFault);
      EXPECT_EQ(failure.detail().text(), c.failure);
    }
  }
  EXPECT_EQ(dir.read("indiv2.dat"), "records");
  // The file the refused open made is not left for the run to find.
  EXPECT_NE(::access(dir.file("INDIV2.DAT").c_str(), F_OK), 0);
}

TEST(DevicePrinterTest, AFifoThatIsReadTakesEveryByte) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("read.fifo").c_str(), 0600), 0);
  int reader = ::open(dir.file("read.fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  DevicePrinter printer(dir.file("read.fifo"));
  printer.write("first\r\n");
  printer.write("second\r\n");
  printer.finish();
  std::string got(64, '\0');
  ssize_t length = ::read(reader, got.data(), got.size());
  ::close(reader);
  ASSERT_GT(length, 0);
  EXPECT_EQ(got.substr(0, static_cast<std::size_t>(length)), "first\r\nsecond\r\n");
}

// A file-size limit makes a file a device that takes bytes up to a point
// and then fails, as a printer running out of paper does.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    set(bytes);
  }
  ~FileSizeLimit() { lift(); }
  void set(rlim_t bytes) {
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  void lift() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    ::signal(SIGXFSZ, previousHandler_);
  }
  rlimit before_{};
  sighandler_t previousHandler_;
};

// As a line whose sending failed always was, the write the device failed
// in is lost; the writes behind it go after Retry, and not after Abort.
TEST(DevicePrinterTest, ADeviceThatFailsInAFlushLosesTheWriteItFailedIn) {
  struct Case {
    const char* ending;
    std::function<void(DevicePrinter&)> end;
    std::string printed;
  };
  const Case cases[] = {
      {"Retry", [](DevicePrinter& printer) { printer.resume(); }, "first\r\nsecthird\r\nfourth\r\n"},
      {"Abort", [](DevicePrinter& printer) { printer.close(); }, "first\r\nsec"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    testing::TempDir dir;
    DevicePrinter printer(dir.file("printout.prn"));
    printer.write("first\r\n");
    for (const char* line : {"second\r\n", "third\r\n", "fourth\r\n"}) printer.write(line);
    FileSizeLimit limit(10);
    StepScope scope(StepNumber{7});
    try {
      printer.flush();
      ADD_FAILURE() << "the flush past the limit did not fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), error_code::kPrinterDeviceFault);
      EXPECT_EQ(failure.step(), StepNumber{7});
    }
    EXPECT_EQ(dir.read("printout.prn"), "first\r\nsec");
    limit.lift();
    c.end(printer);
    EXPECT_EQ(dir.read("printout.prn"), c.printed);
  }
}

// ---- a command as the printer

// Bounds short enough for tests: a command that takes nothing, or does not
// end, is given up after a fifth of a second.
PrinterCommandLimits shortLimits() {
  PrinterCommandLimits limits;
  limits.stall = std::chrono::milliseconds(200);
  limits.grace = std::chrono::milliseconds(200);
  return limits;
}

pid_t pidIn(const testing::TempDir& dir, const std::string& name) {
  for (int i = 0; i < 200 && !dir.exists(name); ++i) ::usleep(10000);
  return static_cast<pid_t>(std::stol(dir.read(name)));
}

// The program ignores SIGPIPE: a command that closes its input is an error
// to look at, not a signal.
struct CommandPrinterTest : ::testing::Test {
  void SetUp() override {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  void TearDown() override { ::sigaction(SIGPIPE, &previous_, nullptr); }

  // Sends the bytes as one chart and ends it; the failure, if any.
  std::optional<Failure> chart(DevicePrinter& printer, const std::string& bytes) {
    StepScope scope(StepNumber{542});
    try {
      printer.write(bytes);
      printer.finish();
    } catch (const Failure& failure) {
      return failure;
    }
    return std::nullopt;
  }

  testing::TempDir dir_;
  struct sigaction previous_ {};
};

TEST_F(CommandPrinterTest, ACommandThatSucceedsGetsEveryByteAndEndsWithTheChart) {
  DevicePrinter printer("|cat > '" + dir_.file("queued.prn") + "'", shortLimits());
  printer.write("\x1b(s0p12h0s0b499T");
  printer.write("line\r\n");
  printer.finish();  // waits for the command to end
  EXPECT_EQ(dir_.read("queued.prn"), "\x1b(s0p12h0s0b499Tline\r\n");
  // The next chart is a new run of the command.
  printer.write("second\r\n");
  printer.finish();
  EXPECT_EQ(dir_.read("queued.prn"), "second\r\n");
}

TEST_F(CommandPrinterTest, ACommandThatFailsIsAPrinterFaultThatSaysWhatFailed) {
  struct Case {
    std::string command;
    std::size_t bytes;    // sent as the chart
    std::string reason;   // after "Could not print through |COMMAND: "
    std::string noteHas;  // in the command's last line of standard error, as its shell words it
  };
  const Case cases[] = {
      {"exit 3", 10, "it ended with status 3", ""},
      {"exit 3", 1 << 20, "it ended with status 3", ""},
      {"/no/such/command", 10, "it ended with status 127", "/no/such/command"},
      {"cat > /no/such/dir/x", 10, "it ended with status 2", "/no/such/dir/x"},
      {"echo a >&2; echo 'lp: no queue' >&2; exit 1", 10, "it ended with status 1", "lp: no queue"},
      {"kill -9 $$", 10, "it was ended by signal 9 (Killed)", ""},
      // Never reads: the bytes fit the pipe, and the command does not end.
      {"sleep 30", 10, "it did not end 200 ms after the chart", ""},
      // Never reads, and the chart is more than the pipe holds.
      {"sleep 30", 1 << 20, "it took no bytes for 200 ms", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " with " + std::to_string(c.bytes) + " bytes");
    DevicePrinter printer("|" + c.command, shortLimits());
    std::optional<Failure> failure = chart(printer, std::string(c.bytes, 'x'));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), error_code::kPrinterDeviceFault);
    EXPECT_EQ(failure->step(), StepNumber{542});
    EXPECT_EQ(failure->detail().text(), "Could not print through |" + c.command + ": " + c.reason);
    if (c.noteHas.empty()) {
      EXPECT_EQ(failure->detail().note, "");
    } else {
      EXPECT_NE(failure->detail().note.find(c.noteHas), std::string::npos) << failure->detail().note;
    }
  }
}

// The command of a chart that named itself finds the chart's names in its
// environment, also when the chart's first bytes went out before its name;
// a chart without names leaves the environment as it is.
TEST_F(CommandPrinterTest, ABarWithNoCommandAfterItIsAPrinterFaultThatSaysSo) {
  for (const std::string command : {"", "   ", "\t"}) {
    SCOPED_TRACE("\"|" + command + "\"");
    DevicePrinter printer("|" + command, shortLimits());
    std::optional<Failure> failure = chart(printer, "line\r\n");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->code(), error_code::kPrinterDeviceFault);
    EXPECT_EQ(failure->detail().text(), "Could not start |" + command + ": no command follows the |");
  }
}

TEST_F(CommandPrinterTest, TheCommandFindsTheNamedChartsNamesInItsEnvironment) {
  ::setenv("TREVOL_CHART_FILE", "INHERITED.DAT", 1);
  struct Case {
    std::optional<PrintedChart> named;
    std::string names;
  };
  const Case cases[] = {
      {PrintedChart{"AHNTAF03.DAT", "Généalogie Kemper"}, "AHNTAF03.DAT|Généalogie Kemper"},
      {std::nullopt, "INHERITED.DAT|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    DevicePrinter printer("|printf '%s|%s' \"$TREVOL_CHART_FILE\" \"$TREVOL_CHART_TITLE\" > '" + dir_.file("names") +
                              "'; cat > '" + dir_.file("out.prn") + "'",
                          shortLimits());
    if (c.named) printer.startChart();
    printer.write(
        "\x1b"
        "M");
    if (c.named) printer.nameChart(*c.named);
    printer.write("line\r\n");
    printer.finish();
    EXPECT_EQ(dir_.read("names"), c.names);
    EXPECT_EQ(dir_.read("out.prn"),
              "\x1b"
              "Mline\r\n");
  }
  ::unsetenv("TREVOL_CHART_FILE");
}

TEST_F(CommandPrinterTest, ACommandThatEndsWellWithoutReadingEverythingIsNoFailure) {
  DevicePrinter printer("|head -c 5 > '" + dir_.file("head.prn") + "'", shortLimits());
  EXPECT_FALSE(chart(printer, std::string(1 << 20, 'x')).has_value());
  EXPECT_EQ(dir_.read("head.prn"), "xxxxx");
}

TEST_F(CommandPrinterTest, RetrySendsTheWholeChartToANewRun) {
  // The first run fails at its end, the second takes the bytes. The bytes
  // beyond the bound in memory are kept in a temporary file.
  PrinterCommandLimits limits = shortLimits();
  limits.keptInMemory = 4;
  limits.temporaryDirectory = dir_.file("tmp");
  std::filesystem::create_directory(limits.temporaryDirectory);
  const std::string flag = dir_.file("tried");
  const std::string out = dir_.file("out.prn");
  DevicePrinter printer(
      "|if [ -e " + flag + " ]; then cat > " + out + "; else touch " + flag + "; cat > /dev/null; exit 1; fi", limits);
  printer.write("first line\r\n");
  printer.write("second line\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(limits.temporaryDirectory)) << "the kept bytes' file has no name";
  EXPECT_THROW(printer.finish(), Failure);
  // Retry: the whole chart again, and the chart's end with it.
  printer.resume();
  EXPECT_EQ(dir_.read("out.prn"), "first line\r\nsecond line\r\n");
  // Nothing of that chart is kept for the next.
  printer.write("next\r\n");
  printer.finish();
  EXPECT_EQ(dir_.read("out.prn"), "next\r\n");
}

TEST_F(CommandPrinterTest, BytesThatCannotBeKeptMakeRetryAFailureThatSaysSo) {
  struct Case {
    const char* what;
    std::string temporaryDirectory;
    std::uint64_t keptAtMost;
    std::string reason;
  };
  const Case cases[] = {
      {"no temporary directory", dir_.file("no-such-tmp"), 1 << 20, "No such file or directory"},
      {"more than is kept at most", dir_.path(), 16, "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrinterCommandLimits limits = shortLimits();
    limits.keptInMemory = 4;
    limits.keptAtMost = c.keptAtMost;
    limits.temporaryDirectory = c.temporaryDirectory;
    DevicePrinter printer("|exit 1", limits);
    EXPECT_TRUE(chart(printer, "more than sixteen bytes").has_value());
    try {
      printer.resume();
      ADD_FAILURE() << "resumed without the chart's bytes";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), error_code::kPrinterDeviceFault);
      EXPECT_EQ(failure.detail().text(),
                "Could not print again through |exit 1: the chart's printer bytes could not be kept: " + c.reason);
    }
  }
}

TEST_F(CommandPrinterTest, NoCommandIsLeftBehindWhateverEndsTheChart) {
  // The command starts a child of its own and ignores SIGTERM: the whole
  // group goes, after the grace if need be.
  const std::string command = "trap '' TERM; sleep 30 & echo $! > " + dir_.file("child.pid") + "; echo $$ > " +
                              dir_.file("shell.pid") + "; wait";
  struct Ending {
    const char* what;
    std::function<void(DevicePrinter&)> end;
  };
  const Ending endings[] = {
      {"given up (Abort, the end of the program)", [](DevicePrinter& printer) { printer.close(); }},
      {"the printer's destructor", [](DevicePrinter&) {}},
      {"a failure at the chart's end", [](DevicePrinter& printer) { EXPECT_THROW(printer.finish(), Failure); }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    std::filesystem::remove(dir_.file("child.pid"));
    std::filesystem::remove(dir_.file("shell.pid"));
    pid_t shell = 0;
    pid_t child = 0;
    {
      DevicePrinter printer("|" + command, shortLimits());
      printer.write("x");
      shell = pidIn(dir_, "shell.pid");
      child = pidIn(dir_, "child.pid");
      ASSERT_TRUE(testing::processRuns(child));
      ending.end(printer);
    }
    EXPECT_FALSE(testing::processRuns(shell)) << "the command itself is collected";
    EXPECT_TRUE(testing::processEndsSoon(child));
  }
}

TEST_F(CommandPrinterTest, TheWaitForACommandTicksSoThatAnInterruptCanEndIt) {
  struct Interrupted {};
  int ticks = 0;
  auto limits = shortLimits();
  limits.stall = std::chrono::seconds(30);
  DevicePrinter printer("|echo $$ > " + dir_.file("shell.pid") + "; exec sleep 30", limits, [&] {
    if (++ticks == 3) throw Interrupted{};
  });
  EXPECT_THROW(chart(printer, std::string(1 << 20, 'x')), Interrupted);
  pid_t shell = pidIn(dir_, "shell.pid");
  EXPECT_TRUE(testing::processRuns(shell)) << "until the program ends the command";
  printer.close();
  EXPECT_FALSE(testing::processRuns(shell));
}

TEST(KeptPrinterBytesTest, BeyondTheBoundTheBytesGoToAFileWithoutAName) {
  testing::TempDir dir;
  PrinterCommandLimits limits;
  limits.keptInMemory = 8;
  limits.temporaryDirectory = dir.path();
  struct Case {
    std::vector<std::string> appended;
    bool inFile;
  };
  for (const Case& c : {Case{{}, false}, Case{{"12345678"}, false}, Case{{"1234", "56789"}, true},
                        Case{{std::string(200000, 'a'), "end"}, true}}) {
    KeptPrinterBytes kept(limits);
    std::string all;
    for (const std::string& bytes : c.appended) {
      kept.append(bytes);
      all += bytes;
    }
    EXPECT_EQ(kept.inFile(), c.inFile) << all.size() << " bytes";
    EXPECT_EQ(kept.size(), all.size());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    std::string read;
    kept.forEachPiece([&](std::string_view piece) { read += piece; });
    EXPECT_EQ(read, all);
    kept.clear();
    EXPECT_FALSE(kept.inFile());
    EXPECT_EQ(kept.size(), 0u);
  }
}

}  // namespace
}  // namespace trevol
