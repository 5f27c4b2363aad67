#pragma once
// What a chart is asked to do, fixed when the chart starts and unchanged
// while it runs, and what the chart tells its caller when it is over. The
// screens fill a request at the main menu; a command line fills the same
// request, answers included.

#include <optional>
#include <string>
#include <vector>

#include "charts/chart_outcome.h"
#include "charts/chart_output.h"
#include "lists/rin_lists.h"
#include "paf/records.h"

namespace trevol {

enum class ChartKind { Descendant, Ahnentafel };

// The answers to a chart's output questions, given with the request so
// that no question is asked on the screen. Every named file is created
// anew under its name.
struct GivenOutputs {
  bool printerOutput = false;
  PrinterType printerType = PrinterType::None;
  // Empty for no chart file.
  std::string chartFile;
  // The chart file's name as a printer command is told it, without its
  // directory; empty when the chart file has no name of its own.
  std::string chartFileName;
  std::string title;
  // Where a focus file goes and the name it holds.
  std::string focusFile;
  std::string focusName;
};

// The people of a descendant chart given with the request, so that no
// search is made, and which of the lines joining them are charted.
struct GivenDescent {
  Rin ancestor = 0;
  Rin descendant = 0;
  // The line of that number, counted from 1; 0 for every line.
  int line = 0;
};

struct ChartRequest {
  bool printRins = false;
  ListKind listKind = ListKind::None;
  // The text RIN list claimed and announced before the chart: the first
  // (or only) list the chart writes.
  ClaimedList announcedList;
  // Without them the chart asks its questions on the screen.
  std::optional<GivenOutputs> outputs;
  std::optional<GivenDescent> descent;
  // The Ahnentafel chart lists no ancestor beyond this generation; 0 for
  // every generation the index holds.
  int generations = 0;
};

struct ChartResult {
  ChartOutcome outcome = ChartOutcome::Finished;
  // The RIN lists and focus files the chart saved to, in order.
  std::vector<std::string> listFiles;
};

}  // namespace trevol
