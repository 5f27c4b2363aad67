// The printer port: a million lines to a file beside the same lines to a
// printer command.

#include <signal.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "bench/benchmarks.h"
#include "bench/harness.h"
#include "platform/printer.h"
#include "testing/temp_dir.h"

namespace trevol::bench {
namespace {

constexpr std::int64_t kPrinterLines = 1'000'000;
// The Ahnentafel chart's page: the printer is handed its bytes at each
// page end, as a chart hands them on.
constexpr std::int64_t kPageLines = 68;

// A million 100-byte lines, sent as a chart sends them, a page at a time,
// and ended as a chart ends its printer output.
Measurement printLinesTo(const std::string& target) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string line = std::string(98, 'x') + "\r\n";
  DevicePrinter printer(target);
  Clock::time_point start = Clock::now();
  for (std::int64_t i = 1; i <= kPrinterLines; ++i) {
    printer.write(line);
    if (i % kPageLines == 0) printer.flush();
  }
  printer.finish();
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = kPrinterLines;
  m.outputBytes = kPrinterLines * static_cast<std::int64_t>(line.size());
  return m;
}

void printPrinterLine(const char* what, const Result& r) {
  std::printf("  %-44s %11" PRId64 " lines %7.2f s %7.1f MB/s  peak RSS %6.1f MiB\n", what, r.measurement.items,
              r.measurement.seconds, static_cast<double>(r.measurement.outputBytes) / r.measurement.seconds / 1e6,
              r.peakMiB);
}

// The command is watched (its exit, its standard error, a bound on a stall)
// and the chart's bytes are kept for a Retry, beyond 1 MiB in a temporary
// file: the cost beside writing to a file, and memory that stays bounded.

}  // namespace

void benchmarkPrinter() {
  testing::TempDir dir;
  std::printf("printer: %" PRId64 " lines of 100 bytes\n", kPrinterLines);
  printPrinterLine("to a file (baseline)", measure([&] { return printLinesTo(dir.file("printout.prn")); }));
  ::unlink(dir.file("printout.prn").c_str());
  printPrinterLine("to the command |cat > /dev/null", measure([] { return printLinesTo("|cat > /dev/null"); }));
}

}  // namespace trevol::bench
