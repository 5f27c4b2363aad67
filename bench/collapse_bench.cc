// The pedigree collapse count of trevol-chart against one read of the same
// index in blocks, the least a count in one streaming read can take; target
// at most 1.5 times that read, in fixed memory.
//
// Called by the harness once the index of the collapsed benchmark pedigree
// of 32 generations stands at `indexFile` (the index benchmark builds it):
//   trevol::bench::benchmarkCollapseCount(indexFile, 32);
// with this file among trevol_bench's sources and trevol_chart linked.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "index/index_file.h"
#include "tools/chart/pedigree_collapse.h"

namespace trevol::bench {

namespace {

constexpr int kCollapseRuns = 5;

// The fastest of a few runs, in seconds.
template <typename Run>
double fastestOf(Run run) {
  double best = 1e300;
  for (int i = 0; i < kCollapseRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

void benchmarkCollapseCount(const std::string& indexFile, int generations) {
  FileSystem files;
  std::int64_t records = 0;
  std::uint64_t sum = 0;
  double read = fastestOf([&] {
    IndexScan scan(files, indexFile);
    records = scan.recordCount();
    while (scan.more()) sum += scan.next().rin;
  });
  chart_command::CollapseCounts counts;
  double counted = fastestOf([&] { counts = chart_command::countCollapse(files, indexFile, generations, 10); });
  std::printf("Collapse count: the index of %d generations, %lld records\n", generations,
              static_cast<long long>(records));
  std::printf("  one read of the index in blocks: %.4f s (baseline; checksum %llu)\n", read,
              static_cast<unsigned long long>(sum));
  std::printf("  the collapse count: %.4f s, %llu known places, %llu people, implex %.4f\n", counted,
              static_cast<unsigned long long>(counts.total.known),
              static_cast<unsigned long long>(counts.total.distinct), counts.implex);
  std::printf("  count / read: %.2f (target at most 1.5)%s\n", counted / read,
              static_cast<std::int64_t>(counts.total.known) == records ? "" : " (! places unlike the records)");
}

}  // namespace trevol::bench
