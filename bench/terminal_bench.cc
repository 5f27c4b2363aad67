// The whole program in a pseudo-terminal, beside the same session on the
// scripted console.

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/benchmarks.h"
#include "bench/databases.h"
#include "bench/terminal_run.h"
#include "platform/file_system.h"
#include "session/error_handler.h"
#include "session/session.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace trevol::bench {
namespace {

// The same session through the scripted console in this process.
Measurement scriptedRun(const std::string& directory, const SessionScript& script, bool keepIndex) {
  removeOutputOf(directory, keepIndex);
  testing::ScriptedConsole console;
  for (char key : script.keys) {
    if (key == '\n') {
      console.typeLine("");
    } else {
      console.press(std::string(1, key));
    }
  }
  FileSystem files;
  testing::CapturedPrinter printer;
  RunSettings settings;
  ErrorHandler errors(console.console(), files, printer, settings);
  SessionContext context{console.console(), files, printer, errors, settings};
  Clock::time_point start = Clock::now();
  runSession(context, settings);
  Measurement m;
  m.seconds = secondsSince(start);
  return m;
}

// The chart files a session wrote, as a check that the script did what it
// says.
std::int64_t chartBytesIn(const std::string& directory) {
  std::error_code error;
  auto chart = std::filesystem::file_size(directory + "/AHNTAF00.DAT", error);
  auto list = std::filesystem::file_size(directory + "/AHNLST00.DAT", error);
  return error ? -1 : static_cast<std::int64_t>(chart + list);
}

void compareTerminal(const std::string& directory, const SessionScript& script, bool keepIndex) {
  Result terminal = measure([&] {
    Measurement m = terminalRun(directory, script, keepIndex);
    m.items = chartBytesIn(directory);
    return m;
  });
  Result scripted = measure([&] {
    Measurement m = scriptedRun(directory, script, keepIndex);
    m.items = chartBytesIn(directory);
    return m;
  });
  if (terminal.measurement.items <= 0 || terminal.measurement.items != scripted.measurement.items) {
    std::printf("  ! %s: the chart and list files differ in size (%" PRId64 " and %" PRId64 " bytes)\n", script.what,
                terminal.measurement.items, scripted.measurement.items);
  }
  std::printf("  %-44s terminal %7.3f s  scripted console %7.3f s  terminal %+6.1f %% (target under 10 %%)\n",
              script.what, terminal.measurement.seconds, scripted.measurement.seconds,
              100 * (terminal.measurement.seconds - scripted.measurement.seconds) / scripted.measurement.seconds);
  std::printf("  %-44s %" PRId64 " bytes to the terminal, %.1f MB of chart and list, peak RSS %.1f MiB\n", "",
              terminal.measurement.outputBytes, static_cast<double>(terminal.measurement.items) / 1e6,
              terminal.peakMiB);
}

}  // namespace

void benchmarkTerminal() {
  std::printf(
      "The whole program in a pseudo-terminal, keys typed ahead; beside it the same session on the scripted console\n");
  testing::TempDir demo;
  Result startUp = measure([&] {
    return terminalRun(demo.path(), {"start and end", demo.path() + "/no-such-directory\nQK"}, false);
  });
  std::printf("  %-44s terminal %7.3f s\n", "a directory not found, quit at once", startUp.measurement.seconds);
  for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"}) {
    std::filesystem::copy_file(buildDirectory() + "/demo/" + name, demo.file(name));
  }
  // Directory, base RIN 1, 13 generations; the Ahnentafel chart with RINs
  // printed and saved to a text list, to a chart file; quit, keeping the
  // index.
  compareTerminal(demo.path(),
                  {"demo: index of 13 generations, chart, list", demo.path() + "\n\n13\nAYYT\nDDemo ancestors\nQK"},
                  false);

  testing::TempDir pedigree;
  inChildProcess([&] { writeChartDatabase(pedigree.path()); });
  writeFullPedigreeIndex(pedigree.file("trevol.idx"));
  // The index there is used as it is.
  compareTerminal(pedigree.path(), {"1M-record pedigree: chart, list", pedigree.path() + "\nEAYYT\nD\nQK"}, true);
}

}  // namespace trevol::bench
