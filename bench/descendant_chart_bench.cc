// The descendant chart over the index of the collapsed pedigree, beside
// every record of the index read in order.

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "bench/benchmarks.h"
#include "bench/databases.h"
#include "charts/chart_output.h"
#include "charts/descent_line_finder.h"
#include "charts/descent_line_walk.h"
#include "charts/located_lines_screen.h"
#include "index/index_file.h"
#include "paf/paf_files.h"
#include "platform/file_system.h"
#include "platform/record_file.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace trevol::bench {
namespace {

// A descendant chart on an index of the collapsed pedigree, in a process of
// its own: from an ancestor in the index's last generation to the base
// individual, the pass that locates the descendant and counts the
// ancestor's occurrences, and the walk of the first line (screen only),
// optionally saving its RINs; or, after that, the look for a further line.
enum class DescendantPhase { FirstLine, FurtherLine };

Measurement descendantChartPhase(const std::string& directory, Rin ancestorRin, DescendantPhase phase,
                                 ListKind list = ListKind::None) {
  testing::ScriptedConsole console;
  testing::CapturedPrinter printer;
  FileSystem files;
  RunSettings settings;
  const std::string listFile = directory + (list == ListKind::Focus ? "/IFOCUS00.DAT" : "/DECLST00.DAT");
  if (list == ListKind::Focus) {
    std::ofstream(listFile, std::ios::binary) << std::string(41, ' ') + std::string(8192, '\0');
  } else if (list == ListKind::DescendantList) {
    std::ofstream(listFile, std::ios::binary);
  }
  ErrorHandler errors(console.console(), files, printer, settings);
  PafFiles paf(files, {directory + "/indiv2.dat", directory + "/marr2.dat", directory + "/name2.dat"});
  IndexReader index(files, directory + "/trevol.idx");
  Measurement m;
  m.items = index.recordCount();

  Clock::time_point start = Clock::now();
  DescentLineFinder finder(index, ancestorRin, 1);
  LocatedLinesScreen screen(console.console());
  if (!finder.locateAndCount(screen)) std::abort();
  std::optional<Occurrence> occurrence = finder.selectNextCandidate(screen);
  if (!occurrence) std::abort();
  ChartPrinter chartPrinter(printer, errors);
  ChartWriter writer(console.console(), chartPrinter);
  auto openList = [&]() -> RinSaver {
    if (list == ListKind::Focus) return RinSaver(files.openRecordFile(listFile, 1, Access::ReadWrite));
    if (list == ListKind::DescendantList) return RinSaver(files.openTextFile(listFile, TextMode::Append));
    return RinSaver();
  };
  WalkEnd end = walkDescentLine(writer, paf, index, openList(), false,
                                DescentLineStart{occurrence->ahnentafel, 1, finder.indexAscending()});
  if (end != WalkEnd::Finished) std::abort();
  m.seconds = secondsSince(start);
  m.outputBytes = finder.occurrenceCount();
  if (phase == DescendantPhase::FurtherLine) {
    start = Clock::now();
    finder.hasFurtherLine();
    m.seconds = secondsSince(start);
  }
  ::unlink(listFile.c_str());
  return m;
}

// Every record of the index read in order through the same reader: what
// the disk and the buffering allow.
Measurement readIndexSequentially(const std::string& directory) {
  FileSystem files;
  IndexReader index(files, directory + "/trevol.idx");
  Clock::time_point start = Clock::now();
  std::int64_t count = index.recordCount();
  std::uint64_t sum = 0;
  for (std::int64_t k = 1; k <= count; ++k) sum += index.read(k).rin;
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = count;
  m.outputBytes = static_cast<std::int64_t>(sum % 2);
  return m;
}

void printPhase(const char* what, const Result& r) {
  std::printf("  %-44s %11" PRId64 " records %7.3f s  peak RSS %6.1f MiB\n", what, r.measurement.items,
              r.measurement.seconds, r.peakMiB);
}

// Builds the index of the collapsed pedigree with the generations given
// and returns the RIN of its last record, a person of its last generation.
Rin descendantChartIndex(const std::string& directory, int generations) {
  collapsedPedigree().db.write(directory);
  buildIndexOf(directory, generations);
  FileSystem files;
  IndexReader index(files, directory + "/trevol.idx");
  return index.read(index.recordCount()).rin;
}

}  // namespace

void benchmarkDescendantChart() {
  testing::TempDir dir;
  testing::TempDir smallDir;
  int generations = 1;
  {
    Pedigree pedigree = collapsedPedigree();
    while (indexRecords(pedigree, generations) < kLargeIndexRecords) ++generations;
  }
  Rin lastRin = descendantChartIndex(dir.path(), generations);
  Rin smallLastRin = descendantChartIndex(smallDir.path(), generations - kGenerationsPerTenfold);
  std::printf(
      "Descendant chart: the index of %d generations of that pedigree; from RIN %u, in its last generation, to RIN 1\n",
      generations, static_cast<unsigned>(lastRin));
  Result first = measure([&] { return descendantChartPhase(dir.path(), lastRin, DescendantPhase::FirstLine); });
  Result withList = measure(
      [&] { return descendantChartPhase(dir.path(), lastRin, DescendantPhase::FirstLine, ListKind::DescendantList); });
  Result withFocus =
      measure([&] { return descendantChartPhase(dir.path(), lastRin, DescendantPhase::FirstLine, ListKind::Focus); });
  Result further = measure([&] { return descendantChartPhase(dir.path(), lastRin, DescendantPhase::FurtherLine); });
  Result small =
      measure([&] { return descendantChartPhase(smallDir.path(), smallLastRin, DescendantPhase::FirstLine); });
  Result baseline = measure([&] { return readIndexSequentially(dir.path()); });
  std::string firstText = "locate, count " + std::to_string(first.measurement.outputBytes) + ", chart the first line";
  printPhase(firstText.c_str(), first);
  printPhase("the same, saving a text RIN list", withList);
  printPhase("the same, saving a focus file", withFocus);
  printPhase("look for a further line", further);
  std::string smallText =
      "the first line, index of " + std::to_string(generations - kGenerationsPerTenfold) + " generations";
  printPhase(smallText.c_str(), small);
  printPhase("baseline: read every record in order", baseline);
  std::printf("  first line / baseline: %.2f (target at most 1.5); further line %.3f ms (target under 1 ms)\n",
              first.measurement.seconds / baseline.measurement.seconds, 1000 * further.measurement.seconds);
  std::printf("  saving RINs: text list %+.1f %%, focus file %+.1f %% of the first line (target at most 10 %%)\n",
              100 * (withList.measurement.seconds - first.measurement.seconds) / first.measurement.seconds,
              100 * (withFocus.measurement.seconds - first.measurement.seconds) / first.measurement.seconds);
  std::printf("  records %.1fx, peak RSS %.1f MiB and %.1f MiB\n",
              static_cast<double>(first.measurement.items) / static_cast<double>(small.measurement.items),
              small.peakMiB, first.peakMiB);
}

}  // namespace trevol::bench
