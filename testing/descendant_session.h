#pragma once
// Fixtures for the descendant chart tests: a session over a temporary PAF
// directory with an index written record by record.

#include <string>
#include <vector>

#include "charts/descendant_chart.h"
#include "index/index_file.h"
#include "testing/raw_records.h"
#include "testing/session_fixture.h"
#include "writer/paf_writer.h"

namespace trevol::testing {

// The session of a descendant chart; the console keeps row 8, where the
// running count of the collection pass shows between key waits.
class DescendantSession : public SessionFixture {
 public:
  DescendantSession() {
    useTempDirAsPafDirectory();
    console_.recordRow(8);
  }

  // Runs the chart with what the main menu would ask of it: the options of
  // request_ and, once, its announced list.
  ChartOutcome runChart() {
    ChartRequest request;
    request.printRins = request_.printRins;
    request.listKind = request_.listKind;
    request.announcedList = std::move(request_.announcedList);
    result_ = runDescendantChart(context_, std::move(request));
    return result_.outcome;
  }

  void write(const writer::PafDatabase& db, const std::vector<IndexRecord>& index) {
    db.write(dir_.path());
    dir_.write("trevol.idx", raw::indexFile(index));
  }

  ChartRequest request_;
  ChartResult result_;
};

}  // namespace trevol::testing
