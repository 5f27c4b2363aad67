/*
 * Feeds failures to the error handler and checks what it leaves behind: the screen rows, the
 * answer or exception, and the state of files and printer. Keys are queued on a scripted console
 * before the call that reads them, and rows count from 1, so a second report on the same console
 * starts below the first. Most tests use the fixture's own handler; those that need a fresh screen
 * or another printer build one over the same files and settings. The last group replaces the
 * fixture's printer with one that runs a real shell script, so that Retry and Abort meet a live
 * process.
 */
#include "session/error_handler.h"
#include "core/step_numbers.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/program_exit.h"
#include "testing/expected_rows.h"
#include "testing/processes.h"
#include "testing/session_fixture.h"

namespace trevol {
namespace {

using testing::at;
using testing::colours;

// These texts are compared with whole rows, so any change of wording or spacing in the handler
// shows up here.
const std::string kUnknownError = "Unknown Error Encountered.  Program Terminating.";
const std::string kPrinterError = "Device I/O error.  Printer not on line or out of paper.";
const std::string kAbortOrRetry = "Enter <A>bort, or <R>etry";
// Each pair is a start column and a length: in the prompt the A stands in column 8 and the R in
// column 20, each one character wide.
const std::string kAbortOrRetryColours = colours({{8, 1}, {20, 1}});

// The fixture's members are shared by all calls within one test, so reports add up on its console
// unless the test clears it or makes another.
struct ErrorHandlerTest : ::testing::Test, testing::SessionFixture {
  std::string row(int r) const { return console_.row(r); }
  std::string rowColour(int r) const { return testing::rowColours(console_.screen(), r); }

  // Expects the handler to answer Abort, which the session turns into the
  // end of the program with the screen left as it is.
  void expectAbort(const Failure& failure) { EXPECT_EQ(errors_.handle(failure), HandlerOutcome::Abort); }
};

// The code is printed at a fixed column, whatever the length of the step number before it.
TEST_F(ErrorHandlerTest, TheDiagnosticLineHasTheStepThenTheCodeFromColumn15) {
  struct Case {
    int step;
    int code;
    std::string start;  // the first 18 columns of the line
  };
  // The padding always fills 14 columns: " 162 " is 5 and 9 blanks follow, " 7 " is 3 and takes
  // 11, " 12345 " is 7 and takes 7. The code's own leading blank then falls in column 15 and its
  // first digit in column 16.
  for (const Case& c :
       {Case{162, 76, " 162 " + std::string(9, ' ') + " 76 "}, Case{7, 63, " 7 " + std::string(11, ' ') + " 63 "},
        Case{12345, 20, " 12345 " + std::string(7, ' ') + " 20 "}}) {
    // A new console for each case puts every diagnostic line on row 1.
    testing::ScriptedConsole console;
    ErrorHandler handler(console.console(), files_, printer_, settings_);
    console.press("A");
    try {
      handler.handle(Failure(ErrorCode{c.code}, StepNumber{c.step}));  // 162 returns to the re-enter wait
    } catch (const ProgramExit&) {
      // Abort after the other steps' failures.
    }
    EXPECT_EQ(console.screen().rowText(1).substr(0, 18), c.start) << "step " << c.step;
    EXPECT_EQ(console.screen().cell(1, 19).ch, ' ');
  }
}

TEST_F(ErrorHandlerTest, AFailedDataFileCheckReportsThePathClosesFilesAndLeavesTheKeyWaitToTheScreen) {
  // The path's 13 characters begin in column 20, after "Path " from column 15, which is the
  // coloured stretch expected for row 3 below.
  settings_.pafDirectory = "/no/such/dir/";
  auto open = files_.openTextFile(dir_.file("open.txt"), TextMode::Create);
  printer_.open();

  errors_.reportDirectoryNotFound(Failure(error_code::kPathNotFound, step_number::kDataFileCheck));

  EXPECT_EQ(row(1), " 162" + std::string(11, ' ') + "76");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(row(3), at(15, "Path /no/such/dir/ not found"));
  EXPECT_EQ(rowColour(3), colours({{20, 13}}));
  EXPECT_EQ(row(4), "");
  EXPECT_EQ(row(5), at(15, "Press <R>e-enter or <Q>uit"));
  EXPECT_EQ(rowColour(5), colours({{22, 1}, {36, 1}}));
  // The prompt's line is ended, with the cursor at the start of row 6, because the session may
  // print its import hint there before it waits for a key.
  EXPECT_EQ(console_.screen().row(), 6);
  EXPECT_EQ(console_.screen().column(), 1);
  EXPECT_EQ(console_.waitCount(), 0u) << "the key wait belongs to the data-not-found screen";
  EXPECT_FALSE(open->isOpen());
  EXPECT_FALSE(printer_.isOpen());
}

TEST_F(ErrorHandlerTest, APrinterFaultOffersRetryWhichReturnsToTheCaller) {
  auto open = files_.openTextFile(dir_.file("chart.txt"), TextMode::Create);
  // The x is no choice: it is read and dropped without a new report, and the R after it answers
  // the prompt.
  console_.press("xR");
  errors_.handle(Failure(error_code::kPrinterDeviceFault, step_number::kDescendantPrint));

  EXPECT_EQ(row(1), " 542" + std::string(11, ' ') + "25");
  EXPECT_EQ(row(2), kPrinterError);
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(4), kAbortOrRetry);
  EXPECT_EQ(rowColour(4), kAbortOrRetryColours);
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(console_.backend().keysLeft(), 0u);
  EXPECT_TRUE(open->isOpen()) << "the chart goes on with its files after Retry";
}

// A printer fault is reported in the middle of a chart, its files open: what
// they hold buffered is on disk by then, so that a program ended at the
// prompt (a signal, a closed terminal) leaves whole lines behind.
TEST_F(ErrorHandlerTest, WhatOpenFilesHoldBufferedReachesTheDiskBeforeTheReport) {
  auto list = files_.openTextFile(dir_.file("DECLST00.DAT"), TextMode::Append);
  list->writeLine(" 7 ");
  list->writeLine(" 143 ");
  // Without this check the test could pass with lines that had reached the disk before the handler
  // ran.
  ASSERT_EQ(dir_.read("DECLST00.DAT"), "") << "the lines are still buffered";
  console_.press("R");
  errors_.handle(Failure(error_code::kPrinterDeviceFault, step_number::kDescendantPrint));
  // Each line arrives with the CR LF that writeLine adds. The file is flushed but not closed, so
  // the chart can go on appending to it.
  EXPECT_EQ(dir_.read("DECLST00.DAT"), " 7 \r\n 143 \r\n");
  EXPECT_TRUE(list->isOpen());
}

// So is what the printer holds buffered, before any failure but its own:
// the bytes of a printer that failed wait for Retry.
TEST_F(ErrorHandlerTest, ThePrinterIsHandedItsBufferedBytesBeforeAReportOfAnotherFailure) {
  printer_.write("line\r\n");
  console_.press("A");
  expectAbort(Failure(error_code::kDiskFull, step_number::kDescendantPrint));
  // The single entry is the number of bytes handed over by one flush: four letters and CR LF make
  // 6.
  EXPECT_EQ(printer_.flushedAt(), std::vector<std::size_t>{6});
  console_.press("R");
  errors_.handle(Failure(error_code::kPrinterDeviceFault, step_number::kDescendantPrint));
  EXPECT_EQ(printer_.flushedAt().size(), 1u) << "a printer that failed is not handed its bytes";
}

TEST_F(ErrorHandlerTest, AbortClosesEveryFileAndLeavesTheScreen) {
  auto open = files_.openTextFile(dir_.file("chart.txt"), TextMode::Create);
  printer_.open();
  // A small letter answers the prompt as its capital does.
  console_.press("a");
  expectAbort(Failure(error_code::kPrinterDeviceFault, step_number::kDescendantPrint));
  EXPECT_EQ(row(2), kPrinterError);
  EXPECT_EQ(row(4), kAbortOrRetry);
  EXPECT_FALSE(open->isOpen());
  EXPECT_FALSE(printer_.isOpen());
}

TEST_F(ErrorHandlerTest, RetryAfterAnyOtherFailureIsFailure20UntilAbort) {
  // R and r each bring a new report, the question mark is passed over, and A ends the loop.
  console_.press("Rr?A");
  expectAbort(Failure(error_code::kDiskFull, step_number::kDescendantWriteFile));

  const std::string retryLine = " 100" + std::string(11, ' ') + "20";
  const std::string nothingToRetry = "Retry cannot mend a failure that is not the printer's: Abort ends the program";
  // The first report takes rows 1 to 4. Each Retry adds five rows, one more than the first because
  // of the line saying that nothing can be retried: rows 5 to 9, then 10 to 14. The empty row 15
  // shows that the question mark added nothing.
  const std::vector<std::string> expected = {" 540" + std::string(11, ' ') + "61",
                                             kUnknownError,
                                             "",
                                             kAbortOrRetry,
                                             retryLine,
                                             kUnknownError,
                                             nothingToRetry,
                                             "",
                                             kAbortOrRetry,
                                             retryLine,
                                             kUnknownError,
                                             nothingToRetry,
                                             "",
                                             kAbortOrRetry,
                                             ""};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(row(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
  }
  EXPECT_EQ(rowColour(14), kAbortOrRetryColours);
  EXPECT_EQ(console_.backend().keysLeft(), 0u);
}

// These two codes concern the printer too, but only the device fault can be retried. They get the
// unknown-error text, and R leads to the failure 20 report on row 5 before A is read.
TEST_F(ErrorHandlerTest, PrinterTimeOutAndOutOfPaperCanOnlyEndTheProgram) {
  for (ErrorCode code : {error_code::kPrinterTimeOut, error_code::kPrinterOutOfPaper}) {
    testing::ScriptedConsole console;
    ErrorHandler handler(console.console(), files_, printer_, settings_);
    console.press("RA");
    EXPECT_EQ(handler.handle(Failure(code, step_number::kDescendantPrint)), HandlerOutcome::Abort);
    EXPECT_EQ(console.row(2), kUnknownError);
    EXPECT_EQ(console.row(5), " 100" + std::string(11, ' ') + "20");
  }
}

TEST_F(ErrorHandlerTest, SendToPrinterHandlesAPrinterFaultInPlaceAndPassesOtherFailuresOn) {
  int sent = 0;
  errors_.sendToPrinter([&] { ++sent; });
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(row(1), "") << "nothing is shown when the printer works";

  // The sender counts before it throws, so the total tells how often it was called: 2 after this
  // call, 3 if Retry had sent the line again.
  console_.press("R");
  errors_.sendToPrinter([&] {
    ++sent;
    throw Failure(error_code::kPrinterDeviceFault, step_number::kDescendantPrint);
  });
  EXPECT_EQ(sent, 2) << "the failed line is not sent again";
  EXPECT_EQ(row(2), kPrinterError);

  try {
    errors_.sendToPrinter([] { throw Failure(error_code::kDiskFull, step_number::kDescendantWriteFile); });
    ADD_FAILURE() << "a failure other than the printer fault must pass on";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code(), error_code::kDiskFull);
    EXPECT_EQ(failure.step(), step_number::kDescendantWriteFile);
  }
  // The earlier report filled rows 1 to 4, so another would start on row 5 and put its message on
  // row 6.
  EXPECT_EQ(row(6), "") << "a failure that passes on is not reported here";
}

// sendToPrinter returns nothing, so Abort cannot reach the chart as an answer the way it does from
// handle. It leaves as a ProgramExit through all the chart's frames, and Screen::Keep stops
// runSession from clearing the report.
TEST_F(ErrorHandlerTest, AbortAtAPrinterFaultInTheMiddleOfAChartEndsTheProgramKeepingTheScreen) {
  auto open = files_.openTextFile(dir_.file("chart.txt"), TextMode::Create);
  console_.press("A");
  try {
    errors_.sendToPrinter([] { throw Failure(error_code::kPrinterDeviceFault, step_number::kDescendantPrint); });
    ADD_FAILURE() << "Abort must end the program";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.screen, ProgramExit::Screen::Keep);
  }
  EXPECT_FALSE(open->isOpen());
  EXPECT_EQ(row(2), kPrinterError);
}

TEST_F(ErrorHandlerTest, WhatFailedIsShownWithoutTheControlBytesOfANameOrACommand) {
  // Escape, tab, bell and carriage return each become one question mark. What followed the escape,
  // "[2J", stays as ordinary text and no longer clears a terminal.
  FailureDetail detail = FailureDetail::ofError("write", "/paf/\x1b[2JDESDAT00.DAT", ENOSPC);
  // The note gets a row of its own under the reason, which moves the prompt from row 4 to row 6.
  detail.note = "lp:\tno\x07 queue\r";
  console_.press("A");
  expectAbort(Failure(error_code::kDiskFull, step_number::kDescendantWriteFile, detail));
  EXPECT_EQ(row(3), "Could not write /paf/?[2JDESDAT00.DAT: No space left on device");
  EXPECT_EQ(row(4), "lp:?no? queue?");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), kAbortOrRetry);
}

// Typed paths and commands are UTF-8, shown as the screen shows every
// other text: a character of the code page as its byte (é 82, « AE, » AF,
// ü 81), one it lacks as "?"; and a row too long loses its path, never its
// reason.
TEST_F(ErrorHandlerTest, WhatFailedIsShownInTheCodePageWithItsReasonWhole) {
  struct Case {
    const char* what;
    FailureDetail detail;
    std::string row;
  };
  // The literals are split before a B or an a because a hex escape takes in every hex digit that
  // follows: joined, \xBB and the B of the name would be read as one escape.
  FailureDetail command = FailureDetail::ofReason("print through",
                                                  "|lp -d \xC2\xBB"
                                                  "B\xC3\xBCro\xC2\xAB \xE2\x82\xAC",
                                                  "it ended with status 1");
  // A command loses its end, not its start, when the row is too short, so the program it names
  // stays readable. This one fits whole.
  command.cut = FailureDetail::Cut::End;
  // The expected row is 79 characters: 16 for "Could not write ", 3 dots, 22 of the 70 d's, 13 for
  // "/DESDAT00.DAT" and 25 for the reason.
  const std::string longPath =
      "/home/G\xC3\xA9n\xC3\xA9"
      "alogie/" +
      std::string(70, 'd') + "/DESDAT00.DAT";
  const Case cases[] = {
      {"a typed path",
       FailureDetail::ofError("write",
                              "/home/G\xC3\xA9n\xC3\xA9"
                              "alogie/DESDAT00.DAT",
                              ENOSPC),
       "Could not write /home/G\x82n\x82"
       "alogie/DESDAT00.DAT: No space left on device"},
      {"a command", command,
       "Could not print through |lp -d \xAF"
       "B\x81ro\xAE ?: it ended with status 1"},
      {"a path too long for the row", FailureDetail::ofError("write", longPath, ENOSPC),
       "Could not write ..." + std::string(22, 'd') + "/DESDAT00.DAT: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing puts each case's report at the top again, with what failed on row 3.
    console_.console().clear();
    console_.press("A");
    expectAbort(Failure(error_code::kDiskFull, step_number::kDescendantWriteFile, c.detail));
    EXPECT_EQ(row(3), c.row);
  }
}

// A printer command that fails, as the charts meet it: the printer screen
// with what failed and the command's own last words, each on a row of its
// own; Retry gives the whole chart to a new run; Abort ends the program
// with no command left running.
struct PrinterCommandHandlerTest : ErrorHandlerTest {
  // Writing to a command that has already ended raises SIGPIPE, which by default kills the whole
  // test process; ignored, it becomes a failed write. The script's first run reads all its input
  // before it fails, so the failure appears at the end of the chart and not at a line.
  PrinterCommandHandlerTest() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &previous_);
    // Fails on its first run, with a word on its standard error, and takes
    // the bytes on the next.
    dir_.write("lp.sh",
               "if [ -e tried ]; then cat > out.prn; else touch tried; cat > /dev/null;\n"
               "  echo 'lp: The printer or class does not exist.' >&2; exit 1; fi\n");
    // Kept short because the Abort test waits this long for a command that never ends by itself;
    // its expected text names the 500 ms.
    limits_.stall = std::chrono::milliseconds(500);
  }
  // Signal handling belongs to the whole process, so the earlier setting is put back for the tests
  // that follow.
  ~PrinterCommandHandlerTest() override { ::sigaction(SIGPIPE, &previous_, nullptr); }

  // The chart: two lines and its end, each sent as the charts send them.
  void sendChart(ErrorHandler& handler, PrinterPort& printer) {
    // Gives failures raised by the printer their step, the 624 on the report's first row.
    StepScope scope(step_number::kAhnentafelPrint);
    handler.sendToPrinter([&] { printer.write("first\r\n"); });
    handler.sendToPrinter([&] { printer.write("second\r\n"); });
    // The end goes through the handler like a line, since only then is the command's exit status
    // known.
    handler.sendToPrinter([&] { printer.finish(); });
  }

  // The script uses relative names for its marker and output, so it has to run in the test's
  // directory.
  std::string command() const { return "cd " + dir_.path() + " && sh lp.sh"; }

  PrinterCommandLimits limits_;
  struct sigaction previous_ {};
};

TEST_F(PrinterCommandHandlerTest, RetrySendsTheWholeChartToANewRunOfTheCommand) {
  // The leading bar makes the rest a command that receives the chart's bytes.
  DevicePrinter printer("|" + command(), limits_);
  ErrorHandler handler(console_.console(), files_, printer, settings_);
  console_.press("R");
  sendChart(handler, printer);

  // The first run threw its input away, so both lines can only have come from the second run.
  EXPECT_EQ(dir_.read("out.prn"), "first\r\nsecond\r\n") << "every line, also those sent before the failure";
  EXPECT_EQ(row(1), " 624" + std::string(11, ' ') + "25");
  EXPECT_EQ(row(2), kPrinterError);
  // The middle of the row depends on the temporary directory, so only the fixed start and the 24
  // characters of the reason are compared.
  EXPECT_EQ(row(3).substr(0, 28), "Could not print through |cd ");
  EXPECT_EQ(row(3).substr(row(3).size() - 24), ": it ended with status 1");
  EXPECT_EQ(row(4), "lp: The printer or class does not exist.");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), kAbortOrRetry);
  EXPECT_EQ(row(7), "") << "one report: the new run took the chart";
}

TEST_F(PrinterCommandHandlerTest, ALongCommandKeepsItsStartAndTheReasonOnTheRow) {
  // The shell takes everything after the # as a comment: the command grows by more than a row but
  // does the same work.
  const std::string longCommand = command() + " # " + std::string(80, 'x');
  DevicePrinter printer("|" + longCommand, limits_);
  ErrorHandler handler(console_.console(), files_, printer, settings_);
  console_.press("R");
  sendChart(handler, printer);
  const std::string reason = "...: it ended with status 1";
  // The row is filled exactly: 24 characters of "Could not print through ", 28 of the command, and
  // 27 for the dots and the reason.
  EXPECT_EQ(row(3).size(), 79u);
  EXPECT_EQ(row(3).substr(0, 30), ("Could not print through |" + longCommand).substr(0, 30));
  EXPECT_EQ(row(3).substr(79 - reason.size()), reason);
}

TEST_F(PrinterCommandHandlerTest, AbortEndsTheProgramAndTheCommand) {
  // exec keeps the process number just written and the ignored TERM, so the sleeping command is
  // the process checked below and a plain TERM does not end it.
  dir_.write("lp.sh", "echo $$ > shell.pid; trap '' TERM; exec sleep 30\n");
  DevicePrinter printer("|" + command(), limits_);
  ErrorHandler handler(console_.console(), files_, printer, settings_);
  console_.press("A");
  // The two short lines are accepted although nobody reads them; the fault comes from finish, when
  // the command is still running after the limit.
  EXPECT_THROW(sendChart(handler, printer), ProgramExit);
  const std::string reason = ": it did not end 500 ms after the chart";
  EXPECT_EQ(row(3).substr(row(3).size() - reason.size()), reason);
  EXPECT_TRUE(testing::processEndsSoon(static_cast<pid_t>(std::stol(dir_.read("shell.pid")))));
}

}  // namespace
}  // namespace trevol
