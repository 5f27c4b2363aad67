#pragma once
// The questions the main menu asks about the chart just chosen: whether
// RINs are printed and whether, and in what file, they are saved. The
// answers are the chart's request.

#include "charts/chart_request.h"
#include "core/context.h"

namespace trevol {

// Asks the questions from the line after the chart's choice. A text RIN
// list is claimed and announced here, so that the name announced is the
// file the chart writes.
ChartRequest askChartQuestions(SessionContext& context, ChartKind chart);

}  // namespace trevol
