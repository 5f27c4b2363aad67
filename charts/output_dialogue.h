#pragma once
// The questions that choose where a chart goes: the destination, the
// printer type, the chart file and the title. Both charts ask them with
// their own texts, columns and order, given as a table of prompts.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "charts/chart_output.h"
#include "charts/chart_request.h"
#include "core/context.h"

namespace trevol {

// A prompt with the empty lines around it, from its column.
struct Prompt {
  int endLinesBefore = 0;
  int column = 1;
  std::string_view text;
  int endLinesAfter = 0;
};

struct OutputPrompts {
  ChartKind chart = ChartKind::Descendant;
  // Answered by P, D, B or N, in the order the prompt lists them.
  Prompt destination;
  std::string_view destinationKeys;
  // Answered by D or L.
  Prompt printerType;
  // The printer type is asked before the chart file is named.
  bool printerTypeFirst = false;
  std::string_view chartFileStem;
  // The step in which the chart file is claimed.
  StepNumber claimStep{0};
  // Followed by the chart file's name, bright, and the end of the line.
  Prompt fileAnnouncement;
  // The typed title follows on the same line.
  Prompt title;
  // With neither disk nor printer, the title is still asked.
  bool titleWithoutOutputs = false;
};

struct OutputChoice {
  bool printerOutput = false;
  PrinterType printerType = PrinterType::None;
  // Open and empty; null without disk output.
  std::unique_ptr<TextFile> chartFile;
  bool titleAsked = false;
  std::string title;
};

// The name of the chart's kind, the title of a chart without one.
constexpr std::string_view chartKindName(ChartKind chart) {
  return chart == ChartKind::Ahnentafel ? "AHNENTAFEL CHART" : "DESCENDANT CHART";
}

// Asks the questions in the chart's order. The sequences a printer takes
// at the type choice are sent as soon as the type is chosen; the printer is
// told the chart's file name and title once the title is typed. With
// answers given, nothing is asked: the choice is theirs, and a chart file
// named there is opened to be added to.
OutputChoice askOutputs(SessionContext& context, ChartPrinter& printer, const OutputPrompts& prompts,
                        const std::optional<GivenOutputs>& given);

}  // namespace trevol
