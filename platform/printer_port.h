#pragma once
// What the charts print on: a printer that takes bytes as they are, opened
// once per chart, the bytes appended.

#include <string>
#include <string_view>

namespace trevol {

// What a printer that names what it prints is told of a chart.
struct PrintedChart {
  // The name of the chart's own numbered file, without its directory: the
  // name the file has, or would have without disk output.
  std::string fileName;
  // The chart's title as shown, in UTF-8; the chart kind's name for a chart
  // without one.
  std::string title;
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Every failure to open or write is the printer device fault, in the
  // step in force.
  virtual void open() = 0;
  virtual void write(std::string_view bytes) = 0;
  // A chart's printer output starts, and its name follows (nameChart)
  // before its title block: a printer that names what it prints holds the
  // chart's first bytes until then.
  virtual void startChart() {}
  virtual void nameChart(const PrintedChart&) {}
  // A page of the chart is complete: what the printer holds buffered goes
  // on to it now.
  virtual void flush() {}
  // The chart's printer output ends: what was sent is delivered, and a
  // failure that has not shown yet is reported now.
  virtual void finish() { close(); }
  // After Retry on a printer fault. A device goes on with the next bytes:
  // those that failed are lost. A printer that keeps the chart's bytes
  // sends them all again.
  virtual void resume() {}
  // Releases the printer without reporting, whatever its state; a chart
  // not finished is given up.
  virtual void close() = 0;
};

}  // namespace trevol
