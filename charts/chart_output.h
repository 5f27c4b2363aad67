#pragma once
// The output settings of one chart, and the printer as the charts write to
// it: whole lines ending in CR LF, broken after the line width, with every
// printer fault handled in place so that Retry goes on with the next line.

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/printer.h"
#include "core/failure_handler.h"

namespace trevol {

enum class PrinterType { None, DotMatrix, Laser };

class ChartPrinter {
 public:
  ChartPrinter(PrinterPort& port, FailureHandler& errors, StepNumber step)
      : port_(port), errors_(errors), step_(step) {}

  // A printed line longer than the width continues on the next printed
  // line.
  void setLineWidth(int width) { width_ = width; }
  // Control sequences go out as they are, without a line end.
  void sendControl(std::string_view bytes);
  void writeLine(std::string_view text);
  void emptyLine() { writeLine(""); }
  // The chart's printer output ends; a printer command's failure shows now
  // at the latest.
  void finish();

 private:
  void send(std::string_view bytes);

  PrinterPort& port_;
  FailureHandler& errors_;
  StepNumber step_;
  int width_ = 80;
};

struct ChartOutput {
  bool diskOutput = false;
  bool printerOutput = false;
  PrinterType printerType = PrinterType::None;
  std::string chartFileName;
  std::unique_ptr<TextFile> chartFile;
  std::string titleLine;
  int printerLineCounter = 0;
};

// The line to the chart file, when disk output is on.
void writeToChartFile(ChartOutput& output, std::string_view line);
// The line to the printer, when printer output is on, counted in the
// printer line counter.
void printCountedLine(ChartOutput& output, ChartPrinter& printer, std::string_view line);

}  // namespace trevol
