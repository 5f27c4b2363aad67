#pragma once
// The descendant chart, from the choice of the ancestor to the last line of
// descent.

#include "charts/chart_request.h"
#include "core/context.h"

namespace trevol {

// The outcome is ChooseAgain (re-enter after no line of descent), Finished
// or QuitProgram (the search screen's quit).
ChartResult runDescendantChart(SessionContext& context, ChartRequest request);

}  // namespace trevol
