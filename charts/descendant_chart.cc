#include "charts/descendant_chart.h"

#include "search/search_screen.h"

namespace trevol {

// Stand-in until the descendant chart lands: a confirmed ancestor goes on
// to the end-of-run menu.
Step runDescendantChart(SessionContext& context) {
  if (!selectIndividual(context, SearchRole::Ancestor)) return Step::ImmediateExit;
  return Step::EndOfRunMenu;
}

}  // namespace trevol
