/*
 * Sends chart lines to the printer and the chart file, and keeps the line count that decides when
 * a page is over. ChartPrinter cuts text into pieces of the line width and runs its writes through
 * the failure handler under its own step. ChartWriter takes a line to the chart file first and
 * then to the printer. Its start call comes before a chart's lines, because it sets the file, the
 * page rule and the counter together.
 */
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
  constexpr std::string_view kLineEnd = "\r\n";
  std::size_t width = static_cast<std::size_t>(std::max(width_, 1));
  // Rounds up: 163 characters at width 80 give (163 + 79) / 80 = 3 pieces, 169 bytes with the line
  // ends. Empty text counts as one piece, so a bare line end still goes out.
  std::size_t pieces = text.empty() ? 1 : (text.size() + width - 1) / width;
  // The line's bytes are copied into the kept storage, which grows only
  // for a longer line than any before.
  std::size_t length = text.size() + pieces * kLineEnd.size();
  if (line_.size() < length) line_.resize(length);
  char* out = line_.data();
  for (std::size_t piece = 0; piece < pieces; ++piece) {
    std::string_view part = text.substr(piece * width, width);
    out = std::copy(part.begin(), part.end(), out);
    out = std::copy(kLineEnd.begin(), kLineEnd.end(), out);
  }
  // After a longer line the storage still holds old bytes past this length, so the view stops
  // there.
  send(std::string_view(line_.data(), length));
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

// The kept write takes no argument and reads sending_, so the bytes must stay in place until
// sendToPrinter returns.
void ChartPrinter::send(std::string_view bytes) {
  StepScope scope(step_);
  sending_ = bytes;
  errors_.sendToPrinter(writeSending_);
}

void ChartWriter::start(std::unique_ptr<TextFile> chartFile, bool printerOutput, PageRule rule) {
  closeChartFile();
  chartFile_ = std::move(chartFile);
  printerOutput_ = printerOutput;
  rule_ = std::move(rule);
  lineCounter_ = 0;
  // Read from rule_, because the parameter has been moved from by now.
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
  // Counter and page number move on without a printer too. The head above got the number before
  // this step, so with a firstPageNumber of 2 the first break heads page 2.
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
  // The member is null before close runs, so a later call returns at once even when close throws.
  std::unique_ptr<TextFile> file = std::move(chartFile_);
  file->close();
}

void ChartWriter::tellIfWrittenAgain(const std::optional<WrittenAgain>& moved) {
  if (moved) tellWrittenAgain(console_, moved->lost, moved->now);
}

RinSaver takeAnnouncedList(Console& console, FileSystem& files, const ClaimedList& list) {
  // Asked before open, which may claim a new file and so hide the difference.
  bool afresh = !list.holdsClaimedFile(files);
  RinSaver rins = list.open(files);
  if (afresh) tellWrittenAgain(console, list.name(), rins.name());
  return rins;
}

// For a name without a separator rfind gives npos, and npos + 1 wraps to 0, so the whole name is
// shown.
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
