// The search by name over the largest database, beside every individual
// record read.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "bench/benchmarks.h"
#include "bench/databases.h"
#include "paf/paf_files.h"
#include "platform/file_system.h"
#include "search/search_screen.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace trevol::bench {
namespace {

constexpr int kSearchesPerMeasurement = 10;

// Searches by the last name alone and confirms the one candidate, as a user
// at the search screen does.
Measurement searchByNameOf(const std::string& directory) {
  RunSettings settings;
  settings.individualFile = directory + "/indiv2.dat";
  settings.nameFile = directory + "/name2.dat";
  Measurement m;
  for (int search = 0; search < kSearchesPerMeasurement; ++search) {
    testing::ScriptedConsole console;
    console.typeLine("").typeLine("zzyzx").typeLine("").press("y");
    FileSystem files;
    testing::CapturedPrinter printer;
    ErrorHandler errors(console.console(), files, printer, settings);
    SessionContext context{console.console(), files, printer, errors, settings};
    Clock::time_point start = Clock::now();
    std::optional<SelectedIndividual> chosen = selectIndividual(context, SearchRole::Ancestor);
    m.seconds += secondsSince(start);
    if (!chosen || chosen->rin != kSearchIndividuals) std::abort();
    m.items += kSearchIndividuals;
  }
  return m;
}

// Every individual record read once through the same files, its surname
// link tested: what reading the file allows.
Measurement readIndividualsOf(const std::string& directory) {
  Measurement m;
  for (int search = 0; search < kSearchesPerMeasurement; ++search) {
    FileSystem files;
    Clock::time_point start = Clock::now();
    PafFiles paf(files, {directory + "/indiv2.dat", "", ""});
    for (std::int64_t record = 2; record <= kSearchIndividuals + 1; ++record) {
      m.items += paf.individualAtRecord(record).surname() != 0 ? 1 : 0;
    }
    m.seconds += secondsSince(start);
  }
  return m;
}

}  // namespace

void benchmarkNameSearch() {
  testing::TempDir dir;
  inChildProcess([&] { writeSearchDatabase(dir.path()); });
  std::printf("Name search: %d individuals, the one match at the last RIN\n", kSearchIndividuals);
  Result search = measure([&] { return searchByNameOf(dir.path()); });
  Result baseline = measure([&] { return readIndividualsOf(dir.path()); });
  printRecordsLine("search by last name, confirmed at the end", search);
  printRecordsLine("baseline: every individual record read", baseline);
  std::printf("  one search: %.2f ms (target well under 100 ms); baseline %.2f ms\n",
              1000 * search.measurement.seconds / kSearchesPerMeasurement,
              1000 * baseline.measurement.seconds / kSearchesPerMeasurement);
}

}  // namespace trevol::bench
