#pragma once
// The command line of trevol-chart: which chart of which people, and the
// outputs it goes to.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_output.h"
#include "lists/rin_lists.h"
#include "paf/records.h"

namespace trevol::chart_command {

enum class Kind { Ahnentafel, Descendant, Collapse };

struct ChartArguments {
  bool help = false;
  bool version = false;
  std::string directory;
  Kind kind = Kind::Ahnentafel;
  Rin base = 0;
  // 0 when not given.
  int generations = 0;
  Rin ancestor = 0;
  Rin descendant = 0;
  // The line of descent of that number, counted from 1; 0 for all.
  int line = 1;
  // Each output is a file, or "-" for standard output (one of them at
  // most); empty for none.
  std::string chartFile;
  PrinterType printer = PrinterType::None;
  // A file, "|command" or "-".
  std::string printerTo;
  std::string pdf;
  std::string title;
  bool printRins = false;
  ListKind list = ListKind::None;
  std::string listFile;
  bool utf8 = false;
  bool csv = false;
  int top = 10;
};

// The arguments, or the one line saying what is wrong with them.
struct ParsedArguments {
  ChartArguments arguments;
  std::string wrong;
};

ParsedArguments parseChartArguments(const std::vector<std::string>& words);

extern const std::string_view kChartUsage;

}  // namespace trevol::chart_command
