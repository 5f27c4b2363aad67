/*
 * Checks the trailer's fixed texts and then what writeChartTrailer sends to the screen, the chart
 * file and the printer. The cases cover all outputs on, the screen alone, and a printer that fails
 * partway. The writer is built on the fixture's console, files and printer, whose contents are
 * compared afterwards.
 */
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
  ChartPrinter printer(printer_, errors_);
  // The end line has 84 characters, so the default width of 80 would break it in two.
  printer.setLineWidth(120);
  ChartWriter writer(console_.console(), printer);
  writer.start(files_.openTextFile(dir_.file("AHNTAF00.DAT"), TextMode::Create), true, {});
  // An arbitrary count that must come back unchanged, since the trailer's printer lines are not
  // counted.
  writer.setPrinterLineCount(71);
  writer.toChartFile("last entry");
  console_.console().print("last entry");
  console_.console().endLine();

  writeChartTrailer(writer);

  const std::string end = std::string(35, '+') + " THE END " + std::string(40, '+');
  const std::string credit = chartCreditLine();
  EXPECT_EQ(dir_.read("AHNTAF00.DAT"), "last entry\r\n\r\n" + end + "\r\n\r\n" + credit + "\r\n");
  EXPECT_EQ(printer_.bytes(), "\r\n" + end + "\r\n\r\n" + credit + "\r\n\x0c\r\n");
  EXPECT_EQ(writer.printerLineCount(), 71);
  EXPECT_EQ(writer.chartFile(), nullptr);
  EXPECT_EQ(files_.openCount(), 0u);
  // "last entry" is on row 1 and its line end moves to row 2; the trailer's first line end leaves
  // that row empty, so the end line lands on row 3 and the credit on row 5.
  EXPECT_EQ(console_.row(2), "");
  EXPECT_EQ(console_.row(3), std::string(33, '+') + " THE END " + std::string(37, '+'));
  EXPECT_EQ(console_.row(4), "");
  EXPECT_EQ(console_.row(5), credit);
  EXPECT_EQ(console_.screen().row(), 6);
  EXPECT_EQ(console_.screen().column(), 1);
}

TEST_F(ChartTrailerTest, ScreenOnlyWritesNothingElse) {
  ChartPrinter printer(printer_, errors_);
  ChartWriter writer(console_.console(), printer);
  // The writer was never started, so it has no chart file and no printer output, and closing the
  // file does nothing.
  writeChartTrailer(writer);
  EXPECT_EQ(printer_.bytes(), "");
  EXPECT_EQ(console_.row(2), chartEndLineForScreen());
}

TEST_F(ChartTrailerTest, PrinterFaultRetryGoesOnWithTheNextLine) {
  ChartPrinter printer(printer_, errors_);
  printer.setLineWidth(120);
  ChartWriter writer(console_.console(), printer);
  writer.start(nullptr, true, {});
  printer_.failNextWrites(2);  // the empty line and the end line are lost
  // One R for each failed write. Retry does not send the lost line again, so the output begins
  // with the empty line before the credit.
  console_.press("RR");

  writeChartTrailer(writer);

  EXPECT_EQ(printer_.bytes(), "\r\n" + chartCreditLine() + "\r\n\x0c\r\n");
}

}  // namespace
}  // namespace trevol
