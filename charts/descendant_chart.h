#pragma once
// The descendant chart, from the choice of the ancestor to the last line of
// descent.

#include <string>

#include "charts/chart_output.h"
#include "charts/chart_request.h"
#include "charts/descent_line_finder.h"
#include "search/search_screen.h"
#include "core/context.h"

namespace trevol {

// The outcome is ChooseAgain (re-enter after no line of descent), Finished
// or QuitProgram (the search screen's quit).
ChartResult runDescendantChart(SessionContext& context, ChartRequest request);

// The message for an ancestor and descendant that no line joins, from the
// cursor on.
void showNotFoundMessage(Console& console, const SelectedIndividual& ancestor,
                         const SelectedIndividual& descendant);

// The one line for an ancestor who is the descendant too, from the cursor
// on: no line of descent joins a person to that same person.
void showSamePersonMessage(Console& console, const SelectedIndividual& person);

enum class NextLine { Another, EndOfRun };

// After the relationship sentence: offers the next line of descent when a
// remaining occurrence of the ancestor leads to the descendant. Another: the line's chart
// file is closed and the data files stay open. EndOfRun: every file is
// closed.
NextLine endDescendantLine(SessionContext& context, DescentLineFinder& finder, ChartWriter& writer);

}  // namespace trevol
