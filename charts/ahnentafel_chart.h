#pragma once
// The Ahnentafel chart: every ancestor of the index under its number,
// generation by generation, on the screen and, as the user chooses, in a
// chart file and on the printer.

#include "charts/chart_request.h"
#include "core/context.h"
#include "index/index_file.h"

namespace trevol {

// Runs the chart from its prompts to its trailer; its outcome is Finished.
// The index is the one given, open; without one the chart opens the index
// file of the settings itself.
ChartResult runAhnentafelChart(SessionContext& context, ChartRequest request);
ChartResult runAhnentafelChart(SessionContext& context, ChartRequest request, const IndexReader& index);

}  // namespace trevol
