#pragma once
// The session: the top level of the program, from the banner to the end.
// It owns the screens between the charts and hands every failure that ends
// a step to the one error handler.

#include <functional>

#include "charts/chart_request.h"
#include "core/context.h"
#include "core/settings.h"
#include "index/index_file.h"
#include "platform/program_exit.h"

namespace trevol {

// Runs the session until the program ends and returns how it ends (status
// and whether the screen is cleared). Every file is closed and the printer
// released before it returns; a screen to be cleared is already cleared on
// the console. `settings` are those the context reads: the session sets
// them (the PAF directory chosen, the index named), its screens and charts
// only read them.
ProgramExit runSession(SessionContext& context, RunSettings& settings);

// The parts of the program the session hands control to: the index builder
// and the two charts. The program runs the real ones; a test of the session
// alone may put in its own. The Ahnentafel chart lists the index the main
// menu opened; the descendant chart opens it again after its search, which
// closes every file.
struct SessionParts {
  std::function<void(SessionContext&)> buildIndex;
  std::function<ChartResult(SessionContext&, ChartRequest)> descendantChart;
  std::function<ChartResult(SessionContext&, ChartRequest, const IndexReader&)> ahnentafelChart;

  static SessionParts program();
};

ProgramExit runSession(SessionContext& context, RunSettings& settings, const SessionParts& parts);

}  // namespace trevol
