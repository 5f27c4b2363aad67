#pragma once
// What the session asks of a chart, fixed when the chart starts, and what
// the chart tells the session when it is over.

#include <string>
#include <vector>

#include "charts/chart_outcome.h"
#include "lists/rin_lists.h"

namespace trevol {

enum class ChartKind { Descendant, Ahnentafel };

struct ChartRequest {
  bool printRins = false;
  ListKind listKind = ListKind::None;
  // The text RIN list claimed and announced at the main menu.
  ClaimedList announcedList;
};

struct ChartResult {
  ChartOutcome outcome = ChartOutcome::Finished;
  // The RIN lists and focus files the chart saved to, in order.
  std::vector<std::string> listFiles;
};

}  // namespace trevol
