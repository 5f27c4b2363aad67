#pragma once
// The Ahnentafel chart: every ancestor of the index under its number.

#include "session/context.h"
#include "session/steps.h"

namespace trevol {

// Runs the chart from its prompts to its trailer; returns
// Step::EndOfRunMenu.
Step runAhnentafelChart(SessionContext& context);

}  // namespace trevol
