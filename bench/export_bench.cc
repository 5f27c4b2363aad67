// The GEDCOM export of a database at the format's limits, beside every
// record of its three files read.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "bench/benchmarks.h"
#include "bench/databases.h"
#include "paf/paf_files.h"
#include "platform/file_system.h"
#include "testing/temp_dir.h"
#include "tools/export/database_snapshot.h"
#include "tools/export/export_command.h"
#include "tools/export/gedcom_export.h"

namespace trevol::bench {
namespace {

// Counts the bytes written and keeps none.
class CountingBuffer final : public std::streambuf {
 public:
  std::int64_t bytes = 0;

 protected:
  // No put area is ever set, so characters put singly come here and blocks go to xsputn. Returning
  // the character, which differs from EOF, tells the stream that the write succeeded.
  int_type overflow(int_type ch) override {
    ++bytes;
    return ch;
  }
  std::streamsize xsputn(const char*, std::streamsize size) override {
    bytes += size;
    return size;
  }
};

// The whole database read and written as GEDCOM into nothing.
Measurement exportOf(const std::string& directory) {
  CountingBuffer counted;
  std::ostream out(&counted);
  // The clock starts before the snapshot is constructed, so the cost of making it is part of the
  // export's time.
  Clock::time_point start = Clock::now();
  gedcom_export::DatabaseSnapshot database(directory);
  gedcom_export::ExportReport report = gedcom_export::writeGedcom(database.files(), std::nullopt, out, "bench");
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = static_cast<std::int64_t>(report.individuals);
  m.outputBytes = counted.bytes;
  return m;
}

// The command with -o: written to a file beside its name, synced and
// renamed into place.
Measurement exportCommandOf(const std::string& directory, const std::string& output) {
  std::ostringstream out;
  std::ostringstream err;
  Clock::time_point start = Clock::now();
  int status = gedcom_export::runExportCommand({directory, "-o", output}, out, false, err);
  Measurement m;
  m.seconds = secondsSince(start);
  // An abort here ends the child before it sends its Measurement, so the short read in measureOnce
  // stops the benchmark instead of a failed export's time being reported.
  if (status != 0) std::abort();
  m.items = kExportIndividuals;
  m.outputBytes = static_cast<std::int64_t>(std::filesystem::file_size(output));
  return m;
}

// Every record of the three files read once: what reading allows.
Measurement readThreeFilesOf(const std::string& directory) {
  FileSystem files;
  Clock::time_point start = Clock::now();
  PafFiles paf(files, {directory + "/indiv2.dat", directory + "/marr2.dat", directory + "/name2.dat"});
  std::int64_t seen = 0;
  // Individuals and names are read by record number from 2 through the count, families by link
  // from 1 to one below it: with a count of 10, each loop makes nine reads. Summing a field gives
  // every read a used result.
  for (std::int64_t r = 2; r <= paf.individualRecordCount(); ++r) seen += paf.individualAtRecord(r).surname();
  for (std::int64_t f = 1; f < paf.familyRecordCount(); ++f) seen += paf.family(static_cast<Link>(f)).husband();
  for (std::int64_t n = 2; n <= paf.nameRecordCount(); ++n) seen += paf.nameAtRecord(n).lower();
  Measurement m;
  m.seconds = secondsSince(start);
  // A sum that is not positive is shown as 0 people, which marks a run whose reads yielded
  // nothing.
  m.items = seen > 0 ? kExportIndividuals : 0;
  return m;
}

void printExportLine(const char* what, const Result& r) {
  std::printf("  %-44s %8" PRId64 " people %7.3f s %6.1f MiB out  peak RSS %6.1f MiB\n", what, r.measurement.items,
              r.measurement.seconds, static_cast<double>(r.measurement.outputBytes) / (1 << 20), r.peakMiB);
}

}  // namespace

void benchmarkExport() {
  testing::TempDir dir;
  // Made in a child so that the memory this takes is not carried into the processes forked for the
  // measurements below. The call returns once the child has ended, so the files can be sized next.
  inChildProcess([&] { writeExportDatabase(dir.path()); });
  std::uint64_t databaseBytes = 0;
  for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"})
    databaseBytes += std::filesystem::file_size(dir.file(name));
  std::printf("GEDCOM export: %d individuals, %d families, %.1f MiB of PAF files\n", kExportIndividuals,
              kExportFamilies, static_cast<double>(databaseBytes) / (1 << 20));
  Result exported = measure([&] { return exportOf(dir.path()); });
  // The output stays apart from the three input files; runs after the first find all.ged already
  // there.
  testing::TempDir out;
  Result command = measure([&] { return exportCommandOf(dir.path(), out.file("all.ged")); });
  Result baseline = measure([&] { return readThreeFilesOf(dir.path()); });
  printExportLine("export of the whole database (no file)", exported);
  printExportLine("trevol-export -o FILE (synced, renamed)", command);
  printExportLine("baseline: every record of the three files", baseline);
}

}  // namespace trevol::bench
