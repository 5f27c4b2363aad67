/*
 * Holds the choice of control sequences for each chart and printer type, and sends them in two
 * stages. printerSetUp only builds the lists; sendTypeChoiceCodes and sendPrinterSetUp later pass
 * their own part to the printer in list order, and chartFileHeadBytes gives the part meant for the
 * chart file.
 */
#include "charts/printer_setup.h"

#include "charts/printer_codes.h"

namespace trevol {
namespace {

constexpr int kDescendantLineWidth = 96;
constexpr int kAhnentafelLineWidth = 120;

PrinterSetUp descendantSetUp(PrinterType type) {
  using namespace printer_codes;
  switch (type) {
    case PrinterType::DotMatrix:
      // The file head repeats pitch and spacing but leaves out the left margin, which goes to the
      // printer alone.
      return {.atTypeChoice = {},
              .setUp = {kDotTwelvePitch, kDotSixthInchSpacing, kDotLeftMarginTen},
              .lineWidth = kDescendantLineWidth,
              .chartFileHead = {kDotTwelvePitch, kDotSixthInchSpacing}};
    case PrinterType::Laser:
      // The reset comes first, so that it cannot undo the settings after it. The file head carries
      // font and margin only.
      return {
          .atTypeChoice = {},
          .setUp = {kLaserReset, kLaserTopMarginZero, kLaserFont12Pitch, kLaserLeftMarginFive, kLaserSixLinesPerInch},
          .lineWidth = kDescendantLineWidth,
          .chartFileHead = {kLaserFont12Pitch, kLaserLeftMarginFive}};
    // Empty lists and line width 0, on which both send functions do nothing.
    case PrinterType::None: return {};
  }
  // Reached only by a value outside the enumerators, which is treated like no printer.
  return {};
}

// The Ahnentafel chart writes no control sequence into its chart file.
PrinterSetUp ahnentafelSetUp(PrinterType type) {
  using namespace printer_codes;
  switch (type) {
    // The pitch is not repeated in setUp, so this printer needs both send functions, the type
    // choice first.
    case PrinterType::DotMatrix:
      // The pitch goes out at once, before the chart file and the chart
      // name are asked for.
      return {.atTypeChoice = {kDotTwelvePitch},
              .setUp = {kDotLeftMarginTen, kDotSpacing24Of216},
              .lineWidth = kAhnentafelLineWidth,
              .chartFileHead = {}};
    case PrinterType::Laser:
      // The reset is the first byte the printer gets, after the chart name.
      return {
          .atTypeChoice = {},
          .setUp = {kLaserReset, kLaserFont13Pitch, kLaserEightLinesPerInch, kLaserLeftMarginTen, kLaserTopMarginZero},
          .lineWidth = kAhnentafelLineWidth,
          .chartFileHead = {}};
    case PrinterType::None: return {};
  }
  return {};
}

void sendEach(const ControlSequences& sequences, ChartPrinter& printer) {
  for (std::string_view sequence : sequences) printer.sendControl(sequence);
}

}  // namespace

PrinterSetUp printerSetUp(ChartKind chart, PrinterType type) {
  switch (chart) {
    case ChartKind::Descendant: return descendantSetUp(type);
    case ChartKind::Ahnentafel: return ahnentafelSetUp(type);
  }
  return {};
}

void sendTypeChoiceCodes(const PrinterSetUp& setUp, ChartPrinter& printer) { sendEach(setUp.atTypeChoice, printer); }

void sendPrinterSetUp(const PrinterSetUp& setUp, ChartPrinter& printer) {
  // Width 0 means no printer and leaves the current width as it is.
  if (setUp.lineWidth > 0) printer.setLineWidth(setUp.lineWidth);
  sendEach(setUp.setUp, printer);
}

// For the descendant chart on dot matrix this gives four bytes, two sequences of two; for the
// Ahnentafel chart the result is empty.
std::string chartFileHeadBytes(const PrinterSetUp& setUp) {
  std::string bytes;
  for (std::string_view sequence : setUp.chartFileHead) bytes += sequence;
  return bytes;
}

}  // namespace trevol
