#include "charts/chart_output.h"

#include <algorithm>

#include "charts/printer_codes.h"

namespace trevol {

void ChartPrinter::sendControl(std::string_view bytes) { send(bytes); }

void ChartPrinter::writeLine(std::string_view text) {
  line_.clear();
  std::size_t width = static_cast<std::size_t>(std::max(width_, 1));
  while (text.size() > width) {
    line_.append(text.substr(0, width));
    line_.append("\r\n");
    text.remove_prefix(width);
  }
  line_.append(text);
  line_.append("\r\n");
  send(line_);
}

void ChartPrinter::nameChart(const PrintedChart& chart) {
  StepScope scope(step_);
  errors_.sendToPrinter([&] { port_.nameChart(chart); });
}

void ChartPrinter::flush() {
  StepScope scope(step_);
  errors_.sendToPrinter([&] { port_.flush(); });
}

void ChartPrinter::finish() {
  StepScope scope(step_);
  errors_.sendToPrinter([&] { port_.finish(); });
}

void ChartPrinter::send(std::string_view bytes) {
  StepScope scope(step_);
  errors_.sendToPrinter([&] { port_.write(bytes); });
}

void ChartWriter::start(std::unique_ptr<TextFile> chartFile, bool printerOutput, PageRule rule) {
  closeChartFile();
  chartFile_ = std::move(chartFile);
  printerOutput_ = printerOutput;
  rule_ = std::move(rule);
  lineCounter_ = 0;
  pageNumber_ = rule_.firstPageNumber;
}

void ChartWriter::line(std::string_view text) {
  toChartFile(text);
  printerLine(text);
}

void ChartWriter::printerLine(std::string_view text) {
  if (!printerOutput_) return;
  printer_.writeLine(text);
  ++lineCounter_;
}

void ChartWriter::uncountedLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view text : lines) toChartFile(text);
  for (std::string_view text : lines) toPrinter(text);
}

void ChartWriter::toChartFile(std::string_view text) {
  if (!chartFile_) return;
  StepScope scope(chartFileStep_);
  chartFile_->writeLine(text);
}

void ChartWriter::toPrinter(std::string_view text) {
  if (printerOutput_) printer_.writeLine(text);
}

void ChartWriter::breakPageIfFull() {
  if (!printerOutput_ || lineCounter_ <= rule_.lastLine) return;
  printer_.writeLine(printer_codes::kFormFeed);
  printer_.flush();
  if (rule_.head) {
    for (const std::string& text : rule_.head(pageNumber_)) printer_.writeLine(text);
  }
  lineCounter_ = rule_.countAfterBreak;
  ++pageNumber_;
}

void ChartWriter::closeChartFile() {
  std::unique_ptr<TextFile> file = std::move(chartFile_);
  if (!file) return;
  StepScope scope(chartFileStep_);
  file->close();
}

}  // namespace trevol
