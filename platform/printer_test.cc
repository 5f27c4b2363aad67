#include "platform/printer.h"

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/failure.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

ErrorCode faultCode(PrinterPort& printer, std::string_view bytes) {
  try {
    printer.write(bytes, StepNumber{7});
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), StepNumber{7});
    return failure.code();
  }
  return ErrorCode{0};
}

TEST(DevicePrinterTest, AFileTargetCollectsTheBytesUnchangedAcrossCharts) {
  testing::TempDir dir;
  DevicePrinter printer(dir.file("printout.prn"));
  printer.write("\x1b" "E\r\n\x0c\xe9", StepNumber{1});
  printer.close();
  printer.write("second chart", StepNumber{1});
  printer.close();
  EXPECT_EQ(dir.read("printout.prn"), "\x1b" "E\r\n\x0c\xe9" "second chart");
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

TEST(DevicePrinterTest, ACommandTargetReceivesTheBytesOnItsStandardInput) {
  testing::TempDir dir;
  DevicePrinter printer("|cat > '" + dir.file("queued.prn") + "'");
  printer.write("\x1b(s0p12h0s0b499T", StepNumber{1});
  printer.write("line\r\n", StepNumber{1});
  printer.close();  // waits for the command to finish
  EXPECT_EQ(dir.read("queued.prn"), "\x1b(s0p12h0s0b499Tline\r\n");
}

TEST(DevicePrinterTest, ACommandThatEndsEarlyIsADeviceFault) {
  // As in the program, a closed pipe is an error to report, not a signal.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  DevicePrinter printer("|true");
  printer.open(StepNumber{1});
  ErrorCode code{0};
  // The command has gone; writing to it fails once the pipe is found closed.
  for (int i = 0; i < 100 && code == ErrorCode{0}; ++i) code = faultCode(printer, std::string(65536, 'x'));
  EXPECT_EQ(code, error_code::kPrinterDeviceFault);
  ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace trevol
