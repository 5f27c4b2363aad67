#pragma once
// The body of a descendant chart: the walk down the index from the
// ancestor's occurrence to the descendant, one entry for each person of the
// line and one for that person's spouse, on the screen, the chart file and
// the printer, with printer page breaks between generations. A finished
// line ends with the relationship sentence.

#include "charts/chart_output.h"
#include "index/index_file.h"
#include "lists/rin_lists.h"
#include "paf/paf_files.h"

namespace trevol {

enum class WalkEnd { Finished, BrokenOff };

struct DescentLineStart {
  // The occurrence of the ancestor that starts the line.
  double ancestorNumber = 0;
  Rin descendantRin = 0;
  // An ascending index has every number once, in order: a number is then
  // found by halving the positions instead of reading down to it.
  bool indexAscending = false;
};

// Walks one line of descent. Finished: the relationship sentence has been
// written. BrokenOff: a person of the line was not found in the index;
// what was written stays and no sentence follows.
// The printer pages of a descendant chart: a page breaks between
// generations once the counter has passed 52 lines, with a form feed and
// four empty lines.
PageRule descendantPageRule();

// The RINs shown go to `rins`, which is closed when the walk ends.
WalkEnd walkDescentLine(ChartWriter& writer, const PafFiles& paf, const IndexReader& index, RinSaver rins,
                        bool printRins, const DescentLineStart& start);

}  // namespace trevol
