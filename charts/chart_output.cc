#include "charts/chart_output.h"

#include <algorithm>
#include <optional>

#include "charts/printer_codes.h"
#include "lists/output_file_names.h"
#include "platform/key_decoder.h"
#include "platform/screen.h"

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

void ChartWriter::uncountedLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view text : lines) toChartFile(text);
  for (std::string_view text : lines) toPrinter(text);
}

void ChartWriter::toPrinter(std::string_view text) {
  if (printerOutput_) printer_.writeLine(text);
}

void ChartWriter::breakPage(RinSaver& rins) {
  if (printerOutput_) {
    printer_.writeLine(printer_codes::kFormFeed);
    printer_.flush();
    if (rule_.head) {
      for (const std::string& text : rule_.head(pageNumber_)) printer_.writeLine(text);
    }
  }
  lineCounter_ = rule_.countAfterBreak;
  ++pageNumber_;
  keepOnDisk(rins);
}

void ChartWriter::keepOnDisk(RinSaver& rins) {
  if (chartFile_) {
    StepScope scope(chartFileStep_);
    tellIfWrittenAgain(keepReachableAtPageEnd(chartFile_, chartFileWatch_));
  }
  tellIfWrittenAgain(rins.keepOnDiskAtPageEnd());
}

void ChartWriter::closeList(RinSaver& rins) { tellIfWrittenAgain(rins.close()); }

void ChartWriter::closeChartFile() {
  if (!chartFile_) return;
  StepScope scope(chartFileStep_);
  tellIfWrittenAgain(keepReachable(chartFile_));
  std::unique_ptr<TextFile> file = std::move(chartFile_);
  file->close();
}

void ChartWriter::tellIfWrittenAgain(const std::optional<WrittenAgain>& moved) {
  if (moved) tellWrittenAgain(console_, moved->lost, moved->now);
}

RinSaver takeAnnouncedList(Console& console, FileSystem& files, const ClaimedList& list) {
  bool afresh = !list.holdsClaimedFile(files);
  RinSaver rins = list.open(files);
  if (afresh) tellWrittenAgain(console, list.name(), rins.name());
  return rins;
}

void tellWrittenAgain(Console& console, const std::string& lost, const std::string& now) {
  // One column stays free, so that the row does not move the cursor on by
  // itself.
  std::string head =
      screenTextOfTyped(lost.substr(lost.rfind(kDirectorySeparator) + 1)) + " was taken away: all of it is now in ";
  std::string row = rowWithPath(head, screenTextOfTyped(now), "", static_cast<std::size_t>(kScreenColumns - 1));
  if (console.column() > 1) console.endLine();
  console.print(row);
  console.endLine();
}

}  // namespace trevol
