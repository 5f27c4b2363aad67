// The index build, its check and its count, beside sequential writes of
// the same records.

#include <unistd.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/benchmarks.h"
#include "bench/databases.h"
#include "bench/rendering_sink.h"
#include "index/index_build_screen.h"
#include "index/index_file.h"
#include "index/index_fit.h"
#include "index/index_size.h"
#include "paf/paf_files.h"
#include "platform/file_system.h"
#include "platform/record_file.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace trevol::bench {
namespace {

// The build through its screen, answering the prompts from a script, the
// screen model shown as the terminal backend does.
Measurement buildIndexOnScreen(const std::string& directory, int generations) {
  testing::ScriptedBackend keys;
  for (char ch : "\r" + std::to_string(generations) + "\r") {
    keys.push(Key::character(ch == '\r' ? kEnterKey : static_cast<unsigned char>(ch)));
  }
  RenderingSink rendered(keys);
  Console console(rendered);
  FileSystem files;
  testing::CapturedPrinter printer;
  RunSettings settings;
  settings.usePafDirectory(directory + "/");
  settings.indexFile = directory + "/trevol.idx";
  ErrorHandler errors(console, files, printer, settings);
  SessionContext context{console, files, printer, errors, settings};

  ::unlink(settings.indexFile.c_str());
  Clock::time_point start = Clock::now();
  buildIndex(context);
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = IndexReader(files, settings.indexFile).recordCount();
  m.outputBytes = rendered.bytes();
  return m;
}

// One pass over the index in blocks, as the check makes its passes: what
// the check cannot go below.
Measurement scanIndexOf(const std::string& directory) {
  FileSystem files;
  Clock::time_point start = Clock::now();
  IndexScan scan(files, directory + "/trevol.idx");
  std::uint64_t sum = 0;
  while (scan.more()) sum += scan.next().rin;
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = scan.recordCount();
  m.outputBytes = static_cast<std::int64_t>(sum % 2);
  return m;
}

// The check made before an existing index is used: that it fits the PAF
// files, read from end to end.
Measurement checkIndexOf(const std::string& directory) {
  FileSystem files;
  IndexFitFiles names{directory + "/trevol.idx", directory + "/indiv2.dat", directory + "/marr2.dat"};
  Clock::time_point start = Clock::now();
  bool fits = indexFitsPafFiles(files, names);
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = IndexReader(files, names.indexFile).recordCount();
  m.outputBytes = fits ? 1 : 0;
  return m;
}

// The count the builder makes before it writes: the records of the index
// from the parents of every person expanded, read from the PAF files.
Measurement countIndexOf(const std::string& directory, int generations) {
  FileSystem files;
  PafFiles individuals(files, {.individualFile = directory + "/indiv2.dat", .familyFile = "", .nameFile = ""});
  PafFiles families(files, {.individualFile = "", .familyFile = directory + "/marr2.dat", .nameFile = ""});
  Clock::time_point start = Clock::now();
  IndexSizeCounter counter(
      [&](Rin rin) {
        Link family = individuals.individual(rin).parentsFamily();
        if (family == 0) return Parents{};
        FamilyRecord record = families.family(family);
        return Parents{record.husband(), record.wife()};
      },
      individuals.rinTableSize());
  IndexSize size = counter.count(1, std::exp2(generations - 1));
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = static_cast<std::int64_t>(size.records);
  return m;
}

// The same number of 12-byte records written in order through the same
// buffered record file, and made sure on disk as the build makes its index
// (`synced`) or not: what the disk and the buffering allow.
Measurement writeRecordsSequentially(const std::string& directory, std::int64_t count, bool synced) {
  FileSystem files;
  std::string path = directory + "/baseline.idx";
  ::unlink(path.c_str());
  Clock::time_point start = Clock::now();
  {
    std::unique_ptr<RecordFile> file = files.createRecordFile(path, kIndexRecordLength);
    for (std::int64_t k = 1; k <= count; ++k) {
      file->write(k, encodeIndexRecord(IndexRecord{static_cast<double>(k), static_cast<Rin>(k), 1}));
    }
    if (synced) file->sync();
    file->close();
  }
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = count;
  ::unlink(path.c_str());
  return m;
}

}  // namespace

void benchmarkIndexBuild() {
  testing::TempDir dir;
  int large = 1;
  std::int64_t largeRecords = 0;
  {
    Pedigree pedigree = collapsedPedigree();
    pedigree.db.write(dir.path());
    large = largeIndexGenerations(pedigree);
    largeRecords = indexRecords(pedigree, large);
  }
  int small = large - kGenerationsPerTenfold;
  std::printf("Index build: RIN 1 of a pedigree of %d people per generation marrying among themselves\n",
              kPeoplePerGeneration);

  Result smallBuild = measure([&] { return buildIndexOf(dir.path(), small); });
  Result largeBuild = measure([&] { return buildIndexOf(dir.path(), large); });
  Result rendered = measure([&] { return buildIndexOnScreen(dir.path(), large); });
  // The index of the large build is on disk now.
  Result checked = measure([&] { return checkIndexOf(dir.path()); });
  Result scanned = measure([&] { return scanIndexOf(dir.path()); });
  Result baseline = measure([&] { return writeRecordsSequentially(dir.path(), largeBuild.measurement.items, true); });
  Result unsynced = measure([&] { return writeRecordsSequentially(dir.path(), largeBuild.measurement.items, false); });
  Result counted = measure([&] { return countIndexOf(dir.path(), large); });

  std::string smallText = "build, " + std::to_string(small) + " generations, no console";
  std::string largeText = "build, " + std::to_string(large) + " generations, no console";
  std::string renderedText = "build, " + std::to_string(large) + " generations, its screen rendered";
  printRecordsLine(smallText.c_str(), smallBuild);
  printRecordsLine(largeText.c_str(), largeBuild);
  printRecordsLine(renderedText.c_str(), rendered);
  printRecordsLine("baseline: sequential 12-byte writes, synced", baseline);
  printRecordsLine("the same writes, not synced", unsynced);
  std::printf("  counting the records before the build, %d generations: %.4f s, %.2f %% of the build time%s\n", large,
              counted.measurement.seconds, 100 * counted.measurement.seconds / largeBuild.measurement.seconds,
              counted.measurement.items == largeBuild.measurement.items ? "" : " (! a count unlike the index)");
  printRecordsLine("check that the index fits the PAF files", checked);
  printRecordsLine("one pass over the index in blocks", scanned);
  std::printf("  the fit check: %.1f %% of the build time, one pass alone %.1f %%; peak RSS %.1f MiB%s\n",
              100 * checked.measurement.seconds / largeBuild.measurement.seconds,
              100 * scanned.measurement.seconds / largeBuild.measurement.seconds, checked.peakMiB,
              checked.measurement.outputBytes == 1 ? "" : " (! the index built does not fit)");
  if (largeBuild.measurement.items != largeRecords) {
    std::printf("  ! the index holds %" PRId64 " records, the pedigree %" PRId64 "\n", largeBuild.measurement.items,
                largeRecords);
  }
  double speed = perSecond(largeBuild.measurement) / perSecond(baseline.measurement);
  double screenShare = (rendered.measurement.seconds - largeBuild.measurement.seconds) / largeBuild.measurement.seconds;
  std::printf("  build speed / baseline speed: %.2f (target at least 0.7); against the writes not synced %.2f\n", speed,
              perSecond(largeBuild.measurement) / perSecond(unsynced.measurement));
  std::printf("  screen: %+.1f %% of the build time, %" PRId64 " bytes drawn (target under 10 %%)\n", 100 * screenShare,
              rendered.measurement.outputBytes);
  std::printf("  records %.1fx, peak RSS %.1f MiB and %.1f MiB (target under 64 MiB)\n",
              static_cast<double>(largeBuild.measurement.items) / static_cast<double>(smallBuild.measurement.items),
              smallBuild.peakMiB, largeBuild.peakMiB);
}

}  // namespace trevol::bench
