#pragma once
// The output settings of one chart, and the printer as the charts write to
// it: whole lines ending in CR LF, broken after the line width, with every
// printer fault handled in place so that Retry goes on with the next line.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure_handler.h"
#include "lists/output_file_names.h"
#include "lists/rin_lists.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/printer.h"
#include "platform/text_file.h"

namespace trevol {

enum class PrinterType { None, DotMatrix, Laser };

class ChartPrinter {
 public:
  // Every printer failure is in `step`, the chart's printing step; a step
  // of 0 prints in the step in force.
  ChartPrinter(PrinterPort& port, FailureHandler& errors, StepNumber step = {0})
      : port_(port), errors_(errors), step_(step), writeSending_([this] { port_.write(sending_); }) {}
  // The write handed to the failure handler refers to this printer.
  ChartPrinter(const ChartPrinter&) = delete;
  ChartPrinter& operator=(const ChartPrinter&) = delete;

  // A printed line longer than the width continues on the next printed
  // line.
  void setLineWidth(int width) { width_ = width; }
  // A chart's printer output starts; its name follows before its title
  // block.
  void startChart() { port_.startChart(); }
  void nameChart(const PrintedChart& chart);
  // Control sequences go out as they are, without a line end.
  void sendControl(std::string_view bytes);
  void writeLine(std::string_view text);
  void emptyLine() { writeLine(""); }
  // A page is complete: the printer is handed what it holds buffered.
  void flush();
  // The chart's printer output ends; a printer command's failure shows now
  // at the latest.
  void finish();

 private:
  void send(std::string_view bytes);

  PrinterPort& port_;
  FailureHandler& errors_;
  StepNumber step_;
  int width_ = 80;
  // The bytes of the line being sent, kept for the next line's.
  std::string line_;
  // The bytes being sent, and their write as the failure handler runs it:
  // made once, as a chart sends a line at a time.
  std::string_view sending_;
  std::function<void()> writeSending_;
};

// When a chart's printer output starts a new page: after the line during
// which the counter passes `lastLine`, the form feed and the head lines of
// the next page are printed and the counter starts at `countAfterBreak`.
struct PageRule {
  int lastLine = 0;
  int countAfterBreak = 0;
  // The lines after the form feed, for the page of that number.
  std::function<std::vector<std::string>(int page)> head;
  int firstPageNumber = 1;
};

// The outputs a chart (or one line of descent) chose: the screen always,
// and the chart file and the printer when they are on. Lines go to the
// chart file and then to the printer, where each counted line adds to the
// page's line counter. The screen takes its own forms of the lines, from
// the chart.
//
// The lines are counted and the page rule kept whether or not the chart
// is printed: at the end of every page the chart file and the chart's RIN
// list or focus file go to disk, so that a hard kill loses at most one
// page of each. There (at most every NameWatch::kNameLookUpInterval), and
// when they are closed, a file taken away since (removed, or its name
// holding another file) is written again under a new name (keepReachable),
// and a row of its own on the screen says where.
class ChartWriter {
 public:
  // The chart file is written and closed in `chartFileStep`, the chart's
  // step that writes it, whichever step claimed it; a step of 0 writes in
  // the step in force.
  ChartWriter(Console& console, ChartPrinter& printer, StepNumber chartFileStep = {0})
      : console_(console), printer_(printer), chartFileStep_(chartFileStep) {}

  // Starts the outputs of a chart: no chart file when `chartFile` is null.
  void start(std::unique_ptr<TextFile> chartFile, bool printerOutput, PageRule rule);
  bool printerOutput() const { return printerOutput_; }
  TextFile* chartFile() const { return chartFile_.get(); }
  StepNumber chartFileStep() const { return chartFileStep_; }
  Console& screen() const { return console_; }
  ChartPrinter& printer() const { return printer_; }

  // A chart line, laid out on the screen by the chart itself: to the chart
  // file and the printer, counted.
  void line(std::string_view text);
  // All the lines to the chart file, then all to the printer, uncounted.
  void uncountedLines(std::initializer_list<std::string_view> lines);
  // Inline, as printerLine and the page rule's check: the charts write
  // every line through them.
  void toChartFile(std::string_view text) {
    if (!chartFile_) return;
    StepScope scope(chartFileStep_);
    chartFile_->writeLine(text);
  }
  // To the printer alone, uncounted or counted.
  void toPrinter(std::string_view text);
  void printerLine(std::string_view text) {
    if (printerOutput_) printer_.writeLine(text);
    ++lineCounter_;
  }
  int printerLineCount() const { return lineCounter_; }
  void setPrinterLineCount(int count) { lineCounter_ = count; }
  void addToPrinterLineCount(int count) { lineCounter_ += count; }
  // The page rule: a new page when the counter has passed its last line;
  // the printer, when on, gets the form feed and the page's head lines, and
  // the chart file and `rins` go to disk.
  void breakPageIfFull(RinSaver& rins) {
    if (lineCounter_ > rule_.lastLine) breakPage(rins);
  }
  // The chart file and `rins` to disk, each written again elsewhere when it
  // was taken away and its name's look-up is due.
  void keepOnDisk(RinSaver& rins);
  void closeList(RinSaver& rins);
  void closeChartFile();

 private:
  void breakPage(RinSaver& rins);
  // The row that says where a file taken away now is, when one was.
  void tellIfWrittenAgain(const std::optional<WrittenAgain>& moved);

  Console& console_;
  ChartPrinter& printer_;
  StepNumber chartFileStep_;
  std::unique_ptr<TextFile> chartFile_;
  bool printerOutput_ = false;
  PageRule rule_;
  int lineCounter_ = 0;
  int pageNumber_ = 1;
  NameWatch chartFileWatch_;
};

// The row that says a file taken away while it was written is now all in
// another: "AHNLST00.DAT was taken away: all of it is now in /paf/AHNLST01.DAT",
// the new path cut at its start to fit the screen.
void tellWrittenAgain(Console& console, const std::string& lost, const std::string& now);

// The list announced at the main menu, for the chart to write; when it had
// to be claimed afresh (ClaimedList::open), a row says under which name.
RinSaver takeAnnouncedList(Console& console, FileSystem& files, const ClaimedList& list);

}  // namespace trevol
