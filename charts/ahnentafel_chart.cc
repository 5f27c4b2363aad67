#include "charts/ahnentafel_chart.h"

namespace trevol {

// Stand-in until the Ahnentafel chart lands.
Step runAhnentafelChart(SessionContext&) { return Step::EndOfRunMenu; }

}  // namespace trevol
