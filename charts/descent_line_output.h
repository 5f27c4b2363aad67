#pragma once
// Where one line of descent goes: the line's RIN list or focus file, the
// destination, the chart file, the printer type, the title, the printer
// set-up and the title block.

#include <string>

#include "charts/chart_output.h"
#include "charts/chart_request.h"
#include "core/context.h"

namespace trevol {

// The title with (45 - length div 2) spaces in front, so that its middle
// falls near column 46; a title of 92 characters or more gets none.
std::string centredTitleLine(const std::string& title);

// Prepares one line of descent: its RIN list or focus file, returned for
// the walk (the list announced at the main menu for the first line, the
// next free name for every further one; with the outputs given, the one
// list or focus file they name for every line), and its outputs, started
// anew on `writer` with the head of the chart file and the printer's set-up
// and title block; then clears the screen for the chart walk. A chart file
// of an earlier line is closed first.
RinSaver prepareDescentLine(SessionContext& context, const ChartRequest& request, bool firstLine, ChartWriter& writer);

}  // namespace trevol
