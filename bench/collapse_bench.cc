// The pedigree collapse count of trevol-chart against one read of the same
// index in blocks, the least a count in one streaming read can take; target
// at most 1.5 times that read, in fixed memory.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/benchmarks.h"
#include "bench/databases.h"
#include "bench/harness.h"
#include "index/index_file.h"
#include "platform/file_system.h"
#include "testing/temp_dir.h"
#include "tools/chart/pedigree_collapse.h"

namespace trevol::bench {
namespace {

// The collapsed pedigree's index of 32 generations, as trevol-chart counts
// it.
constexpr int kCollapseGenerations = 32;
// The generations of the count's table, as trevol-chart shows them.
constexpr std::size_t kTopPeople = 10;

// One read of the index in blocks, every record's RIN summed so that the
// read is not left out.
Measurement readIndexOf(const std::string& indexFile) {
  FileSystem files;
  Clock::time_point start = Clock::now();
  IndexScan scan(files, indexFile);
  Measurement m;
  m.items = scan.recordCount();
  std::uint64_t sum = 0;
  while (scan.more()) sum += scan.next().rin;
  m.seconds = secondsSince(start);
  m.outputBytes = static_cast<std::int64_t>(sum % 2);
  return m;
}

Measurement countCollapseOf(const std::string& indexFile) {
  FileSystem files;
  Clock::time_point start = Clock::now();
  chart_command::CollapseCounts counts =
      chart_command::countCollapse(files, indexFile, kCollapseGenerations, kTopPeople);
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = static_cast<std::int64_t>(counts.total.known);
  return m;
}

}  // namespace

void benchmarkCollapseCount() {
  testing::TempDir dir;
  inChildProcess([&] {
    Pedigree pedigree = collapsedPedigree();
    pedigree.db.write(dir.path());
    buildIndexOf(dir.path(), kCollapseGenerations);
  });
  const std::string indexFile = dir.file("trevol.idx");
  std::printf("Collapse count: the index of RIN 1 of the collapsed pedigree, %d generations\n", kCollapseGenerations);
  Result counted = measure([&] { return countCollapseOf(indexFile); });
  Result read = measure([&] { return readIndexOf(indexFile); });
  printRecordsLine("the collapse count (known places)", counted);
  printRecordsLine("baseline: one read of the index in blocks", read);
  std::printf("  count / read: %.2f (target at most 1.5)%s\n", counted.measurement.seconds / read.measurement.seconds,
              counted.measurement.items == read.measurement.items ? "" : " (! places unlike the records)");
}

}  // namespace trevol::bench
