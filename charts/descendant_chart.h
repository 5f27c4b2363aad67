#pragma once
// The descendant chart, from the choice of the ancestor to the last line of
// descent.

#include "session/context.h"
#include "session/steps.h"

namespace trevol {

// Returns Step::MainMenu (re-enter), Step::EndOfRunMenu or
// Step::ImmediateExit (the search screen's quit).
Step runDescendantChart(SessionContext& context);

}  // namespace trevol
