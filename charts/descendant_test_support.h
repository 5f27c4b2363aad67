#pragma once
// Fixtures for the descendant chart tests: a session over a temporary PAF
// directory with an index written record by record.

#include <string>
#include <vector>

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
    settings_.chartKind = ChartKind::Descendant;
    console_.recordRow(8);
  }

  void write(const writer::PafDatabase& db, const std::vector<IndexRecord>& index) {
    db.write(dir_.path());
    dir_.write("trevol.idx", raw::indexFile(index));
  }
};

}  // namespace trevol::testing
