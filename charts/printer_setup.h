#pragma once
// Which control sequences each chart sends to each type of printer, and at
// which moment: the one place both charts take their printer set-up from.

#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_output.h"
#include "charts/chart_request.h"

namespace trevol {

using ControlSequences = std::vector<std::string_view>;

struct PrinterSetUp {
  // Sent as soon as the printer type is chosen, before the chart file and
  // the chart name are asked for; empty for most charts and types.
  ControlSequences atTypeChoice;
  // Sent at the chart's set-up step, after the title or chart name is known.
  ControlSequences setUp;
  // The printed line width from the set-up step on.
  int lineWidth = 0;
  // Written into the chart file before the title line.
  ControlSequences chartFileHead;
};

// The set-up of the chart for the printer type; all empty for no printer.
PrinterSetUp printerSetUp(ChartKind chart, PrinterType type);

// Sends the sequences of the type choice, each as a step of its own: a
// printer fault loses that sequence alone, as it loses a chart line. With
// none to send, the printer is not reached at all.
void sendTypeChoiceCodes(const PrinterSetUp& setUp, ChartPrinter& printer);
// Sets the line width and sends the set-up sequences, each as a step of
// its own.
void sendPrinterSetUp(const PrinterSetUp& setUp, ChartPrinter& printer);
// The sequences of the chart file's head, joined.
std::string chartFileHeadBytes(const PrinterSetUp& setUp);

}  // namespace trevol
