#pragma once
// The Ahnentafel chart: every ancestor of the index under its number,
// generation by generation, on the screen and, as the user chooses, in a
// chart file and on the printer.

#include "charts/chart_request.h"
#include "core/context.h"

namespace trevol {

// Runs the chart from its prompts to its trailer; its outcome is Finished.
ChartResult runAhnentafelChart(SessionContext& context, ChartRequest request);

}  // namespace trevol
