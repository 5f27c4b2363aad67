#include "charts/chart_trailer.h"

#include "charts/printer_codes.h"

namespace trevol {

std::string chartEndLine() { return std::string(35, '+') + " THE END " + std::string(40, '+'); }

std::string chartEndLineForScreen() { return chartEndLine().substr(2, 79); }

std::string chartCreditLine() { return "     Charted by TREVOL from your PAF database"; }

void writeChartTrailer(ChartOutput& output, ChartPrinter& printer, Console& console) {
  console.endLine();
  console.print(chartEndLineForScreen());
  console.endLine();
  writeToChartFile(output, "");
  writeToChartFile(output, chartEndLine());
  if (output.printerOutput) {
    printer.emptyLine();
    printer.writeLine(chartEndLine());
  }
  console.endLine();
  console.print(chartCreditLine());
  console.endLine();
  writeToChartFile(output, "");
  writeToChartFile(output, chartCreditLine());
  if (output.printerOutput) {
    printer.emptyLine();
    printer.writeLine(chartCreditLine());
    printer.writeLine(printer_codes::kFormFeed);
  }
  if (output.chartFile) output.chartFile->close();
}

}  // namespace trevol
