#include "charts/chart_output.h"

#include <algorithm>

namespace trevol {

void ChartPrinter::sendControl(std::string_view bytes) { send(bytes); }

void ChartPrinter::writeLine(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() + 4);
  std::size_t width = static_cast<std::size_t>(std::max(width_, 1));
  while (text.size() > width) {
    bytes.append(text.substr(0, width));
    bytes.append("\r\n");
    text.remove_prefix(width);
  }
  bytes.append(text);
  bytes.append("\r\n");
  send(bytes);
}

void ChartPrinter::finish() {
  errors_.sendToPrinter([&] { port_.finish(step_); });
}

void ChartPrinter::send(std::string_view bytes) {
  errors_.sendToPrinter([&] { port_.write(bytes, step_); });
}

void writeToChartFile(ChartOutput& output, std::string_view line) {
  if (output.diskOutput && output.chartFile) output.chartFile->writeLine(line);
}

void printCountedLine(ChartOutput& output, ChartPrinter& printer, std::string_view line) {
  if (!output.printerOutput) return;
  printer.writeLine(line);
  ++output.printerLineCounter;
}

}  // namespace trevol
