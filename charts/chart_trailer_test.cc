#include "charts/chart_trailer.h"

#include <gtest/gtest.h>

#include "testing/session_fixture.h"

namespace trevol {
namespace {

class ChartTrailerTest : public ::testing::Test, protected testing::SessionFixture {};

TEST_F(ChartTrailerTest, EndLineIsEightyFourCharactersAndSeventyNineOnTheScreen) {
  std::string full = chartEndLine();
  ASSERT_EQ(full.size(), 84u);
  EXPECT_EQ(full.substr(0, 35), std::string(35, '+'));
  EXPECT_EQ(full.substr(35, 9), " THE END ");
  EXPECT_EQ(full.substr(44), std::string(40, '+'));
  EXPECT_EQ(chartEndLineForScreen(), std::string(33, '+') + " THE END " + std::string(37, '+'));
  EXPECT_EQ(chartCreditLine().substr(0, 5), "     ");
  EXPECT_GT(chartCreditLine().size(), 5u);
}

TEST_F(ChartTrailerTest, ScreenFileAndPrinterInOrderThenTheFileIsClosed) {
  ChartOutput output;
  output.diskOutput = true;
  output.printerOutput = true;
  output.printerLineCounter = 71;
  output.chartFile = files_.openTextFile(dir_.file("AHNTAF00.DAT"), TextMode::Create, StepNumber{1});
  output.chartFile->writeLine("last entry");
  ChartPrinter printer(printer_, errors_, StepNumber{1});
  printer.setLineWidth(120);
  console_.console().print("last entry");
  console_.console().endLine();

  writeChartTrailer(output, printer, console_.console());

  const std::string end = std::string(35, '+') + " THE END " + std::string(40, '+');
  const std::string credit = chartCreditLine();
  EXPECT_EQ(dir_.read("AHNTAF00.DAT"), "last entry\r\n\r\n" + end + "\r\n\r\n" + credit + "\r\n");
  EXPECT_EQ(printer_.bytes(), "\r\n" + end + "\r\n\r\n" + credit + "\r\n\x0c\r\n");
  EXPECT_EQ(output.printerLineCounter, 71);
  EXPECT_FALSE(output.chartFile->isOpen());
  EXPECT_EQ(console_.row(2), "");
  EXPECT_EQ(console_.row(3), std::string(33, '+') + " THE END " + std::string(37, '+'));
  EXPECT_EQ(console_.row(4), "");
  EXPECT_EQ(console_.row(5), credit);
  EXPECT_EQ(console_.screen().row(), 6);
  EXPECT_EQ(console_.screen().column(), 1);
}

TEST_F(ChartTrailerTest, ScreenOnlyWritesNothingElse) {
  ChartOutput output;
  ChartPrinter printer(printer_, errors_, StepNumber{1});
  writeChartTrailer(output, printer, console_.console());
  EXPECT_EQ(printer_.bytes(), "");
  EXPECT_EQ(console_.row(2), chartEndLineForScreen());
}

TEST_F(ChartTrailerTest, PrinterFaultRetryGoesOnWithTheNextLine) {
  ChartOutput output;
  output.printerOutput = true;
  ChartPrinter printer(printer_, errors_, StepNumber{562});
  printer.setLineWidth(120);
  printer_.failNextWrites(2);  // the empty line and the end line are lost
  console_.press("RR");

  writeChartTrailer(output, printer, console_.console());

  EXPECT_EQ(printer_.bytes(), "\r\n" + chartCreditLine() + "\r\n\x0c\r\n");
}

}  // namespace
}  // namespace trevol
