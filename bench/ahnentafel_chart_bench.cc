// The Ahnentafel chart of a million records to a chart file, with and
// without a RIN list, and to a printer, beside the same lines written
// through a text file.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/benchmarks.h"
#include "bench/databases.h"
#include "bench/rendering_sink.h"
#include "bench/terminal_run.h"
#include "charts/ahnentafel_chart.h"
#include "index/index_file.h"
#include "platform/file_system.h"
#include "platform/printer.h"
#include "platform/text_file.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace trevol::bench {
namespace {

// Where a chart goes and what it saves beside it.
struct ChartRun {
  Screen screen = Screen::ScriptedOnly;
  ListKind list = ListKind::None;
  // The printer the chart goes to instead of a chart file, as
  // TREVOL_PRINTER names it; none when empty.
  std::string printer;
};

const ChartRun kToDisk{.screen = Screen::ScriptedOnly, .list = ListKind::None, .printer = ""};

// The lines of a dot-matrix page the chart file gets between two page ends:
// the page's 68 lines less the three its head takes, counted from 3.
constexpr std::size_t kChartFileLinesPerPage = 66;

// Answers the chart's prompts: a focus file is named first, as the chart
// asks for it; then the destination (with the printer's type) and the
// title.
std::string keysFor(const ChartRun& run) {
  std::string typed = run.list == ListKind::Focus ? "BENCH FOCUS\r" : "";
  return typed + (run.printer.empty() ? "DBENCH\r" : "PLBENCH\r");
}

// The chart of the whole index, RINs printed, answering its prompts from a
// script. The chart file is then kept under the name `keepAs` and every
// other file the chart wrote removed, so that every run writes the same
// file names. The output bytes are those drawn on the terminal.
Measurement chartOf(const std::string& directory, const ChartRun& run, const std::string& keepAs = "") {
  testing::ScriptedBackend keys;
  for (char ch : keysFor(run)) keys.push(Key::character(ch == '\r' ? kEnterKey : static_cast<unsigned char>(ch)));
  RenderingSink rendered(keys);
  ConsoleBackend& backend = run.screen == Screen::Rendered ? static_cast<ConsoleBackend&>(rendered) : keys;
  Console console(backend);
  FileSystem files;
  testing::CapturedPrinter captured;
  std::optional<DevicePrinter> device;
  if (!run.printer.empty()) {
    ::signal(SIGPIPE, SIG_IGN);  // as the program does: a command that ends early is a failure it reports
    device.emplace(run.printer);
  }
  PrinterPort& printer = device ? static_cast<PrinterPort&>(*device) : captured;
  RunSettings settings;
  settings.pafDirectory = directory + "/";
  settings.individualFile = directory + "/indiv2.dat";
  settings.familyFile = directory + "/marr2.dat";
  settings.nameFile = directory + "/name2.dat";
  settings.indexFile = directory + "/trevol.idx";
  ChartRequest request;
  request.printRins = true;
  request.listKind = run.list;
  if (run.list == ListKind::AhnentafelList) {
    request.announcedList = ClaimedList::claim(files, settings.pafDirectory, "AHNLST");
  }
  ErrorHandler errors(console, files, printer, settings);
  SessionContext context{console, files, printer, errors, settings};

  Clock::time_point start = Clock::now();
  runAhnentafelChart(context, std::move(request));
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = IndexReader(files, settings.indexFile).recordCount();
  m.outputBytes = rendered.bytes();
  if (!keepAs.empty()) ::rename((directory + "/AHNTAF00.DAT").c_str(), keepAs.c_str());
  removeOutputOf(directory, true);
  return m;
}

// The lines of a file kept aside, as views into its bytes, which they
// keep: lines side by side in memory, as a chart makes them one after
// another.
struct Lines {
  std::string bytes;
  std::vector<std::string_view> lines;
};

Lines linesOf(std::string bytes) {
  Lines kept{std::move(bytes), {}};
  std::string_view all(kept.bytes);
  for (std::size_t at = 0; at < all.size();) {
    std::size_t end = all.find("\r\n", at);
    kept.lines.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return kept;
}

Lines linesOfFile(const std::string& reference) {
  std::ifstream in(reference, std::ios::binary);
  return linesOf(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// Lines written line by line through the buffered text file a chart
// writes, a new file written once; handed to the disk after every
// `linesPerPage` lines as a chart hands its files at each page end, or only
// when the buffer is full where that is 0: what the disk and the buffering
// allow, with and without the page ends.
Measurement writeLines(const std::vector<std::string_view>& lines, const std::string& directory, std::int64_t records,
                       std::size_t linesPerPage) {
  FileSystem files;
  std::string path = directory + "/baseline.txt";
  Clock::time_point start = Clock::now();
  {
    std::unique_ptr<TextFile> file = files.claimTextFile(path);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      file->writeLine(lines[i]);
      if (linesPerPage > 0 && (i + 1) % linesPerPage == 0) file->flush();
    }
    file->close();
  }
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = records;
  m.outputBytes = static_cast<std::int64_t>(files.fileLength(path).value_or(0));
  ::unlink(path.c_str());
  return m;
}

// The lines of a chart file kept aside, read in the measuring process as a
// chart makes its own.
Measurement writeLinesOf(const std::string& reference, const std::string& directory, std::int64_t records,
                         std::size_t linesPerPage = 0) {
  return writeLines(linesOfFile(reference).lines, directory, records, linesPerPage);
}

// A RIN list of the chart's length (" 1234 " lines of the RINs the
// pedigree names).
Measurement writeRinListOf(const std::string& directory, std::int64_t records, std::size_t rinsPerPage) {
  std::string bytes;
  for (std::int64_t i = 0; i < records; ++i) bytes += " " + std::to_string(1 + i % kChartPeople) + " \r\n";
  return writeLines(linesOf(std::move(bytes)).lines, directory, records, rinsPerPage);
}

void printChartLine(const char* what, const Result& r) {
  std::printf("  %-44s %11" PRId64 " records %7.3f s  peak RSS %6.1f MiB\n", what, r.measurement.items,
              r.measurement.seconds, r.peakMiB);
}

}  // namespace

void benchmarkAhnentafelChart() {
  testing::TempDir dir;
  inChildProcess([&] { writeChartDatabase(dir.path()); });
  std::int64_t records = writeFullPedigreeIndex(dir.file("trevol.idx"));
  // The same chart of an index a tenth as long, for its memory; made before
  // any measurement, so that every measurement starts from the same process.
  testing::TempDir smallDir;
  for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"}) {
    std::filesystem::copy_file(dir.file(name), smallDir.file(name));
  }
  writeFullPedigreeIndex(smallDir.file("trevol.idx"), records / 10);
  std::printf("Ahnentafel chart: a full pedigree of %d generations over %d people, to a chart file\n",
              kChartGenerations, kChartPeople);

  Result scripted = measure([&] { return chartOf(dir.path(), kToDisk); });
  Result rendered =
      measure([&] { return chartOf(dir.path(), {.screen = Screen::Rendered, .list = ListKind::None, .printer = ""}); });
  Result withList = measure([&] {
    return chartOf(dir.path(), {.screen = Screen::ScriptedOnly, .list = ListKind::AhnentafelList, .printer = ""});
  });
  Result withFocus = measure(
      [&] { return chartOf(dir.path(), {.screen = Screen::ScriptedOnly, .list = ListKind::Focus, .printer = ""}); });
  Result small = measure([&] { return chartOf(smallDir.path(), kToDisk); });
  Result toPrinterFile = measure([&] {
    return chartOf(dir.path(),
                   {.screen = Screen::ScriptedOnly, .list = ListKind::None, .printer = dir.file("chart.prn")});
  });
  Result toPrinterCommand = measure([&] {
    return chartOf(dir.path(), {.screen = Screen::ScriptedOnly, .list = ListKind::None, .printer = "|cat >/dev/null"});
  });
  // One chart file, kept aside, gives the baseline its bytes.
  // kept outside the chart's directory, which every chart empties.
  testing::TempDir kept;
  std::string reference = kept.file("reference.txt");
  measureOnce([&] { return chartOf(dir.path(), kToDisk, reference); });
  Result baseline = measure([&] { return writeLinesOf(reference, dir.path(), records); });
  Result pageByPage = measure([&] { return writeLinesOf(reference, dir.path(), records, kChartFileLinesPerPage); });
  // The list's page ends fall where the chart file's do: a page holds the
  // RINs of the entries on it.
  std::size_t chartFileLines = linesOfFile(reference).lines.size();
  std::size_t rinsPerPage = std::max<std::size_t>(
      1, static_cast<std::size_t>(records) * kChartFileLinesPerPage / std::max<std::size_t>(chartFileLines, 1));
  Result listPageByPage = measure([&] { return writeRinListOf(dir.path(), records, rinsPerPage); });

  printChartLine("chart, scripted console", scripted);
  printChartLine("chart, terminal renderer", rendered);
  printChartLine("chart, scripted, saving a text RIN list", withList);
  printChartLine("chart, scripted, saving a focus file", withFocus);
  printChartLine("chart, scripted, an index a tenth as long", small);
  printChartLine("chart to a printer file instead", toPrinterFile);
  printChartLine("chart to the printer command |cat >/dev/null", toPrinterCommand);
  printChartLine("baseline: the same lines through a text file", baseline);
  printChartLine("baseline: the same, written at each page end", pageByPage);
  printChartLine("baseline: a RIN list, written at page ends", listPageByPage);
  std::printf("  %.1f MB written, %zu pages of %zu lines\n",
              static_cast<double>(baseline.measurement.outputBytes) / 1e6, chartFileLines / kChartFileLinesPerPage,
              kChartFileLinesPerPage);
  std::printf(
      "  the page ends' writes alone: chart file +%.0f ms over the buffered lines, a RIN list %.0f ms (%+.1f %% of "
      "the chart time)\n",
      1000 * (pageByPage.measurement.seconds - baseline.measurement.seconds), 1000 * listPageByPage.measurement.seconds,
      100 * listPageByPage.measurement.seconds / scripted.measurement.seconds);
  std::printf("  chart time / baseline time: %.1f (scripted), %.1f (terminal renderer); target at most 1.5\n",
              scripted.measurement.seconds / baseline.measurement.seconds,
              rendered.measurement.seconds / baseline.measurement.seconds);
  std::printf("  chart time / the same lines written at each page end, as the chart writes them: %.2f (scripted)\n",
              scripted.measurement.seconds / pageByPage.measurement.seconds);
  std::printf("  screen: %+.1f %% of the chart time, %" PRId64 " bytes drawn\n",
              100 * (rendered.measurement.seconds - scripted.measurement.seconds) / scripted.measurement.seconds,
              rendered.measurement.outputBytes);
  std::printf("  saving RINs: text list %+.1f %%, focus file %+.1f %% of the chart time (target at most 10 %%)\n",
              100 * (withList.measurement.seconds - scripted.measurement.seconds) / scripted.measurement.seconds,
              100 * (withFocus.measurement.seconds - scripted.measurement.seconds) / scripted.measurement.seconds);
  std::printf("  printer / chart file: %.2f (printer file), %.2f (printer command); target at most 1.5\n",
              toPrinterFile.measurement.seconds / scripted.measurement.seconds,
              toPrinterCommand.measurement.seconds / scripted.measurement.seconds);
  std::printf("  records %.1fx, peak RSS %.1f MiB and %.1f MiB\n",
              static_cast<double>(scripted.measurement.items) / static_cast<double>(small.measurement.items),
              small.peakMiB, scripted.peakMiB);
}

}  // namespace trevol::bench
