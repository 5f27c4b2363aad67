#pragma once
// The trailer that ends the Ahnentafel chart: the row of plus signs with
// " THE END " and the credit line.

#include <string>

#include "charts/chart_output.h"

namespace trevol {

// 35 plus signs, " THE END ", 40 plus signs: the form of the chart file and
// the printer. The screen shows characters 3 to 81 of it.
std::string chartEndLine();
std::string chartEndLineForScreen();
// Five spaces and the credit text.
std::string chartCreditLine();

// Writes the trailer to the screen and the chart's outputs (ending on the
// printer with a form-feed line), then closes the chart file. The printer
// line counter is neither read nor changed. The caller closes its other
// files and goes to the end-of-run menu.
void writeChartTrailer(ChartWriter& writer);

}  // namespace trevol
