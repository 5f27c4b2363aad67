#pragma once
// Where one line of descent goes: the line's RIN list or focus file, the
// destination, the chart file, the printer type, the title, the printer
// set-up and the title block.

#include <string>

#include "charts/chart_output.h"
#include "core/context.h"

namespace trevol {

// The title with (45 - length div 2) spaces in front, so that its middle
// falls near column 46; a title of 92 characters or more gets none.
std::string centredTitleLine(const std::string& title);

// Fills `output` anew for one line of descent, writes the head of the chart
// file and the printer's set-up and title block, and clears the screen for
// the chart walk. A chart file of an earlier line is closed first.
void chooseChartOutput(SessionContext& context, ChartOutput& output, ChartPrinter& printer);

}  // namespace trevol
