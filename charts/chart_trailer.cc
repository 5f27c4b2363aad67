/*
 * Ends a chart on all its outputs. The full end line is 35 + 9 + 40 = 84 characters; the screen's
 * cut drops 2 plus signs in front and 3 behind, leaving 33 + 9 + 37 = 79.
 */
#include "charts/chart_trailer.h"

#include "charts/printer_codes.h"

namespace trevol {

std::string chartEndLine() { return std::string(35, '+') + " THE END " + std::string(40, '+'); }

std::string chartEndLineForScreen() { return chartEndLine().substr(2, 79); }

std::string chartCreditLine() { return "     Charted by TREVOL from your PAF database"; }

void writeChartTrailer(ChartWriter& writer) {
  Console& console = writer.screen();
  console.endLine();
  console.print(chartEndLineForScreen());
  console.endLine();
  writer.uncountedLines({"", chartEndLine()});
  console.endLine();
  console.print(chartCreditLine());
  console.endLine();
  writer.uncountedLines({"", chartCreditLine()});
  // Sent uncounted, and to the printer alone, so the chart file holds no form feed.
  writer.toPrinter(printer_codes::kFormFeed);
  writer.closeChartFile();
}

}  // namespace trevol
