// Benchmarks of TREVOL, each beside a baseline measured in the same run (the
// machines are shared and noisy; only figures of one run compare).
//
// Every measurement runs in a child process of its own, so that the peak
// resident memory reported is that measurement's alone. To add a
// benchmark, write a function that returns a Measurement and call it from
// main through measure().
//
//   build/bench/trevol_bench

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "charts/ahnentafel_chart.h"
#include "charts/chart_output.h"
#include "charts/descent_line_finder.h"
#include "charts/descent_line_walk.h"
#include "charts/located_lines_screen.h"
#include "index/index_build_screen.h"
#include "index/index_builder.h"
#include "index/index_file.h"
#include "index/index_fit.h"
#include "index/index_replacement.h"
#include "index/index_size.h"
#include "paf/paf_files.h"
#include "platform/printer.h"
#include "platform/renderer.h"
#include "search/search_screen.h"
#include "session/error_handler.h"
#include "session/session.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"
#include "tools/export/database_snapshot.h"
#include "tools/export/export_command.h"
#include "tools/export/gedcom_export.h"
#include "writer/paf_writer.h"

namespace trevol::bench {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// What one benchmark reports: the records (or other items) it handled, the
// seconds it took, and the bytes it sent to the terminal, if any. Plain
// data: it travels from the child process through a pipe.
struct Measurement {
  std::int64_t items = 0;
  double seconds = 0;
  std::int64_t outputBytes = 0;
};

struct Result {
  Measurement measurement;
  double peakMiB = 0;
};

// Runs `benchmark` in a child process and returns what it measured with
// the child's peak resident memory.
Result measureOnce(const std::function<Measurement()>& benchmark) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  std::fflush(stdout);
  pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    ::close(fds[0]);
    Measurement m = benchmark();
    if (::write(fds[1], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) ::_exit(1);
    ::_exit(0);
  }
  ::close(fds[1]);
  Result result;
  if (::read(fds[0], &result.measurement, sizeof result.measurement) !=
      static_cast<ssize_t>(sizeof result.measurement)) {
    std::fprintf(stderr, "benchmark child failed\n");
    std::exit(1);
  }
  ::close(fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  result.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  return result;
}

// The fastest of a few runs: on a shared machine the others were slowed by
// somebody else. The peak memory is the highest of them.
constexpr int kRuns = 5;

Result measure(const std::function<Measurement()>& benchmark) {
  Result best = measureOnce(benchmark);
  for (int run = 1; run < kRuns; ++run) {
    Result next = measureOnce(benchmark);
    double peak = std::max(best.peakMiB, next.peakMiB);
    if (next.measurement.seconds < best.measurement.seconds) best = next;
    best.peakMiB = peak;
  }
  return best;
}

// ---- A collapsed pedigree

// A small population marrying among itself: kPeoplePerGeneration people in
// each of kDataGenerations generations, every one a child of a couple of the
// generation above, chosen at random; about one person in five has a mother
// but no recorded father, so the pedigree grows by about 1.78 per
// generation, and four generations more give about ten times the records.
constexpr int kPeoplePerGeneration = 64;
constexpr int kDataGenerations = 60;
constexpr int kFatherUnknownPercent = 22;
constexpr std::int64_t kLargeIndexRecords = 10'000'000;
constexpr int kGenerationsPerTenfold = 4;

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  int below(int n) {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<int>((z ^ (z >> 31)) % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_;
};

struct Pedigree {
  writer::PafDatabase db;
  // parents[r] = (father, mother) of RIN r, 0 for none.
  std::vector<std::pair<Rin, Rin>> parents;
};

// RIN 1 is the base; generation g (0-based) holds RINs g * P + 1 to
// (g + 1) * P, men at odd positions.
Pedigree collapsedPedigree() {
  Pedigree pedigree;
  Random random(1066);
  auto rinOf = [](int generation, int i) { return static_cast<Rin>(generation * kPeoplePerGeneration + i + 1); };
  for (int g = 0; g < kDataGenerations; ++g) {
    for (int i = 0; i < kPeoplePerGeneration; ++i) {
      writer::Person person;
      person.surname = "BENCH";
      person.given[0] = "P" + std::to_string(rinOf(g, i));
      person.sex = i % 2 == 0 ? 'M' : 'F';
      pedigree.db.addPerson(person);
    }
  }
  pedigree.parents.assign(static_cast<std::size_t>(kDataGenerations * kPeoplePerGeneration + 1), {0, 0});
  for (int g = 0; g + 1 < kDataGenerations; ++g) {
    // The couples of the generation above: man 2k with woman 2k + 1.
    std::vector<Link> couples;
    std::vector<Link> mothersAlone;
    for (int k = 0; k < kPeoplePerGeneration / 2; ++k) {
      Rin husband = rinOf(g + 1, 2 * k);
      Rin wife = rinOf(g + 1, 2 * k + 1);
      couples.push_back(pedigree.db.marry(husband, wife));
      mothersAlone.push_back(pedigree.db.addFamily({.husband = 0, .wife = wife, .marriage = {}, .marriagePlace = {}}));
    }
    for (int i = 0; i < kPeoplePerGeneration; ++i) {
      int k = random.below(kPeoplePerGeneration / 2);
      bool fatherUnknown = random.below(100) < kFatherUnknownPercent;
      Link family = fatherUnknown ? mothersAlone[static_cast<std::size_t>(k)] : couples[static_cast<std::size_t>(k)];
      Rin child = rinOf(g, i);
      pedigree.db.setParents(child, family);
      pedigree.parents[child] = {fatherUnknown ? Rin{0} : rinOf(g + 1, 2 * k), rinOf(g + 1, 2 * k + 1)};
    }
  }
  return pedigree;
}

// The number of records the index of RIN 1 holds for a generations answer:
// the records of generation k are the lines of ancestry of length k - 1.
std::int64_t indexRecords(const Pedigree& pedigree, int generations) {
  std::vector<std::int64_t> lines(pedigree.parents.size(), 0);
  lines[1] = 1;
  std::int64_t total = 0;
  for (int k = 1; k <= generations; ++k) {
    std::vector<std::int64_t> above(lines.size(), 0);
    for (std::size_t r = 1; r < lines.size(); ++r) {
      if (lines[r] == 0) continue;
      total += lines[r];
      auto [father, mother] = pedigree.parents[r];
      if (father != 0) above[father] += lines[r];
      if (mother != 0) above[mother] += lines[r];
    }
    lines = std::move(above);
  }
  return total;
}

// ---- Index build

// Shows the screen model as the terminal backend does, about 30 times a
// second with the clock read every 8th change, drawing into a sink that
// only counts the bytes.
class RenderingSink final : public ConsoleBackend {
 public:
  explicit RenderingSink(testing::ScriptedBackend& keys) : keys_(keys) {}
  Key waitKey(const ScreenModel& screen) override {
    draw(screen);
    return keys_.waitKey(screen);
  }
  void screenChanged(const ScreenModel& screen) override {
    if (drawDue()) draw(screen);
  }
  std::int64_t bytes() const { return bytes_; }

 private:
  static constexpr Clock::duration kDrawInterval = std::chrono::milliseconds(33);
  static constexpr int kChangesPerClockCheck = 8;
  int changesSinceClockCheck_ = 0;
  bool drawDue() {
    if (++changesSinceClockCheck_ < kChangesPerClockCheck) return false;
    changesSinceClockCheck_ = 0;
    return Clock::now() - lastDraw_ >= kDrawInterval;
  }
  void draw(const ScreenModel& screen) {
    Rendering rendering = renderScreen(drawn_, screen);
    bytes_ += static_cast<std::int64_t>(rendering.bytes.size());
    drawn_ = std::move(rendering.frame);
    lastDraw_ = Clock::now();
  }

  testing::ScriptedBackend& keys_;
  std::optional<DrawnFrame> drawn_;
  Clock::time_point lastDraw_{};
  std::int64_t bytes_ = 0;
};

enum class Screen { ScriptedOnly, Rendered };

// Builds the index of RIN 1 through the real builder with no console at
// all: the count of its size, the build into a temporary file and the
// replacement of the index file, as the program does them.
class NoProgress final : public IndexBuildObserver {
 public:
  void expanded(std::int64_t) override {}
};

Measurement buildIndexOf(const std::string& directory, int generations) {
  FileSystem files;
  const std::string indexFile = directory + "/trevol.idx";
  // Every build starts without an index: emptying the long index of an
  // earlier run would be timed as well.
  ::unlink(indexFile.c_str());
  Clock::time_point start = Clock::now();
  IndexBuilder builder(files, directory + "/indiv2.dat", directory + "/marr2.dat");
  TemporaryIndex temporary(files, directory + "/");
  double bound = expansionBound(generations);
  builder.count(1, bound);
  IndexWriter index(temporary.file());
  NoProgress progress;
  Measurement m;
  m.items = builder.build(1, bound, index, progress);
  temporary.commit(indexFile);
  m.seconds = secondsSince(start);
  return m;
}

// The same build through its screen, answering the prompts from a script,
// the screen model shown as the terminal backend does.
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
  IndexSizeCounter counter([&](Rin rin) {
    Link family = individuals.individual(rin).parentsFamily();
    if (family == 0) return Parents{};
    FamilyRecord record = families.family(family);
    return Parents{record.husband(), record.wife()};
  });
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

double perSecond(const Measurement& m) { return static_cast<double>(m.items) / m.seconds; }

void printLine(const char* what, const Result& r) {
  std::printf("  %-44s %11" PRId64 " records %7.2f s %6.2f M/s  peak RSS %6.1f MiB\n", what, r.measurement.items,
              r.measurement.seconds, perSecond(r.measurement) / 1e6, r.peakMiB);
}

void benchmarkIndexBuild() {
  testing::TempDir dir;
  int large = 1;
  std::int64_t largeRecords = 0;
  {
    Pedigree pedigree = collapsedPedigree();
    pedigree.db.write(dir.path());
    while ((largeRecords = indexRecords(pedigree, large)) < kLargeIndexRecords) ++large;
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
  printLine(smallText.c_str(), smallBuild);
  printLine(largeText.c_str(), largeBuild);
  printLine(renderedText.c_str(), rendered);
  printLine("baseline: sequential 12-byte writes, synced", baseline);
  printLine("the same writes, not synced", unsynced);
  std::printf("  counting the records before the build, %d generations: %.4f s, %.2f %% of the build time%s\n", large,
              counted.measurement.seconds, 100 * counted.measurement.seconds / largeBuild.measurement.seconds,
              counted.measurement.items == largeBuild.measurement.items ? "" : " (! a count unlike the index)");
  printLine("check that the index fits the PAF files", checked);
  printLine("one pass over the index in blocks", scanned);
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

// ---- Ahnentafel chart

// A full pedigree of 20 generations (every number from 1 to 2^20 - 1, about
// a million records) over people with names, dates and places at every
// level, so that the lines are as long as those of a real database; the
// RINs are spread over the people as in a pedigree that collapses.
constexpr int kChartPeople = 30000;
constexpr int kChartGenerations = 20;

void writeChartDatabase(const std::string& directory) {
  writer::PafDatabase db;
  for (int i = 0; i < kChartPeople; ++i) {
    writer::Person person;
    person.surname = "Surname" + std::to_string(i % 3000);
    person.given = {"Given" + std::to_string(i % 500), "Middle" + std::to_string(i % 40), ""};
    person.sex = i % 2 == 0 ? 'M' : 'F';
    person.birth = writer::encodePafDate(1600 + i % 350, 1 + i % 12, 1 + i % 28);
    person.birthPlace = {"Town" + std::to_string(i % 1000), "County" + std::to_string(i % 300),
                         "State" + std::to_string(i % 50), "Country"};
    person.death = writer::encodePafDate(1660 + i % 350, 1 + i % 12);
    person.deathPlace = {"Town" + std::to_string(i % 900), "County" + std::to_string(i % 200), "", ""};
    db.addPerson(person);
  }
  db.write(directory);
}

// The index of every number from 1 to 2^20 - 1, or of the first `count`
// of them.
std::int64_t writeFullPedigreeIndex(const std::string& path,
                                    std::int64_t count = (std::int64_t{1} << kChartGenerations) - 1) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::int64_t n = 1; n <= count; ++n) {
    Rin rin = static_cast<Rin>(1 + (n * 7919) % kChartPeople);
    IndexRecordBytes bytes = encodeIndexRecord(IndexRecord{static_cast<double>(n), rin, 1});
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return count;
}

// The chart of the whole index to a chart file, RINs printed, answering
// its prompts from a script. The chart file is then kept under the name
// `keepAs` or removed, so that every run writes the same file name. The
// output bytes are those drawn on the terminal.
Measurement chartOf(const std::string& directory, Screen screenKind, ListKind list = ListKind::None,
                    const std::string& keepAs = "") {
  testing::ScriptedBackend keys;
  // A focus file is named first, as the chart asks for it.
  std::string typed = list == ListKind::Focus ? "BENCH FOCUS\rDBENCH\r" : "DBENCH\r";
  for (char ch : typed) {
    keys.push(Key::character(ch == '\r' ? kEnterKey : static_cast<unsigned char>(ch)));
  }
  RenderingSink rendered(keys);
  ConsoleBackend& backend = screenKind == Screen::Rendered ? static_cast<ConsoleBackend&>(rendered) : keys;
  Console console(backend);
  FileSystem files;
  testing::CapturedPrinter printer;
  RunSettings settings;
  settings.pafDirectory = directory + "/";
  settings.individualFile = directory + "/indiv2.dat";
  settings.familyFile = directory + "/marr2.dat";
  settings.nameFile = directory + "/name2.dat";
  settings.indexFile = directory + "/trevol.idx";
  ChartRequest request;
  request.printRins = true;
  request.listKind = list;
  std::string listFile;
  if (list == ListKind::AhnentafelList) {
    request.announcedList = ClaimedList::claim(files, settings.pafDirectory, "AHNLST");
    listFile = request.announcedList.name();
  }
  ErrorHandler errors(console, files, printer, settings);
  SessionContext context{console, files, printer, errors, settings};

  std::string chartFile = directory + "/AHNTAF00.DAT";
  Clock::time_point start = Clock::now();
  ChartResult result = runAhnentafelChart(context, std::move(request));
  if (!result.listFiles.empty()) listFile = result.listFiles.front();
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = IndexReader(files, settings.indexFile).recordCount();
  m.outputBytes = rendered.bytes();
  if (!listFile.empty()) ::unlink(listFile.c_str());
  if (keepAs.empty()) {
    ::unlink(chartFile.c_str());
  } else {
    ::rename(chartFile.c_str(), keepAs.c_str());
  }
  return m;
}

// The bytes of a chart file written again, line by line, through the same
// buffered text file, a new file written once as the chart writes its own:
// what the disk and the buffering allow.
Measurement writeLinesOf(const std::string& reference, const std::string& directory, std::int64_t records) {
  std::ifstream in(reference, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    lines.push_back(std::string_view(bytes).substr(at, end - at));
    at = end + 2;
  }
  FileSystem files;
  std::string path = directory + "/baseline.txt";
  Clock::time_point start = Clock::now();
  {
    std::unique_ptr<TextFile> file = files.claimTextFile(path);
    for (std::string_view line : lines) file->writeLine(line);
    file->close();
  }
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = records;
  m.outputBytes = static_cast<std::int64_t>(files.fileLength(path).value_or(0));
  ::unlink(path.c_str());
  return m;
}

void printChartLine(const char* what, const Result& r) {
  std::printf("  %-44s %11" PRId64 " records %7.3f s  peak RSS %6.1f MiB\n", what, r.measurement.items,
              r.measurement.seconds, r.peakMiB);
}

void benchmarkAhnentafelChart() {
  testing::TempDir dir;
  writeChartDatabase(dir.path());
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

  Result scripted = measure([&] { return chartOf(dir.path(), Screen::ScriptedOnly); });
  Result rendered = measure([&] { return chartOf(dir.path(), Screen::Rendered); });
  Result withList = measure([&] { return chartOf(dir.path(), Screen::ScriptedOnly, ListKind::AhnentafelList); });
  Result withFocus = measure([&] { return chartOf(dir.path(), Screen::ScriptedOnly, ListKind::Focus); });
  Result small = measure([&] { return chartOf(smallDir.path(), Screen::ScriptedOnly); });
  // One chart file, kept aside, gives the baseline its bytes.
  std::string reference = dir.file("reference.txt");
  measureOnce([&] { return chartOf(dir.path(), Screen::ScriptedOnly, ListKind::None, reference); });
  Result baseline = measure([&] { return writeLinesOf(reference, dir.path(), records); });

  printChartLine("chart, scripted console", scripted);
  printChartLine("chart, terminal renderer", rendered);
  printChartLine("chart, scripted, saving a text RIN list", withList);
  printChartLine("chart, scripted, saving a focus file", withFocus);
  printChartLine("chart, scripted, an index a tenth as long", small);
  printChartLine("baseline: the same lines through a text file", baseline);
  std::printf("  %.1f MB written\n", static_cast<double>(baseline.measurement.outputBytes) / 1e6);
  std::printf("  chart time / baseline time: %.1f (scripted), %.1f (terminal renderer); target at most 1.5\n",
              scripted.measurement.seconds / baseline.measurement.seconds,
              rendered.measurement.seconds / baseline.measurement.seconds);
  std::printf("  screen: %+.1f %% of the chart time, %" PRId64 " bytes drawn\n",
              100 * (rendered.measurement.seconds - scripted.measurement.seconds) / scripted.measurement.seconds,
              rendered.measurement.outputBytes);
  std::printf("  saving RINs: text list %+.1f %%, focus file %+.1f %% of the chart time (target at most 20 %%)\n",
              100 * (withList.measurement.seconds - scripted.measurement.seconds) / scripted.measurement.seconds,
              100 * (withFocus.measurement.seconds - scripted.measurement.seconds) / scripted.measurement.seconds);
  std::printf("  records %.1fx, peak RSS %.1f MiB and %.1f MiB\n",
              static_cast<double>(scripted.measurement.items) / static_cast<double>(small.measurement.items),
              small.peakMiB, scripted.peakMiB);
}

// ---- Name search

// The highest RIN a PAF file can hold; the one individual with the surname
// searched for is the last, so the scan reads every record.
constexpr int kSearchIndividuals = kLargestRin;
constexpr int kSearchesPerMeasurement = 10;

void writeSearchDatabase(const std::string& directory) {
  writer::PafDatabase db;
  for (int rin = 1; rin <= kSearchIndividuals; ++rin) {
    writer::Person person;
    person.surname = rin == kSearchIndividuals ? "ZZYZX" : "S" + std::to_string(rin % 5000);
    person.given[0] = "G" + std::to_string(rin % 3000);
    db.addPerson(person);
  }
  db.write(directory);
}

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

void benchmarkNameSearch() {
  testing::TempDir dir;
  writeSearchDatabase(dir.path());
  std::printf("Name search: %d individuals, the one match at the last RIN\n", kSearchIndividuals);
  Result search = measure([&] { return searchByNameOf(dir.path()); });
  Result baseline = measure([&] { return readIndividualsOf(dir.path()); });
  printLine("search by last name, confirmed at the end", search);
  printLine("baseline: every individual record read", baseline);
  std::printf("  one search: %.2f ms (target well under 100 ms); baseline %.2f ms\n",
              1000 * search.measurement.seconds / kSearchesPerMeasurement,
              1000 * baseline.measurement.seconds / kSearchesPerMeasurement);
}

// ---- Descendant chart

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
  std::printf("  saving RINs: text list %+.1f %%, focus file %+.1f %% of the first line (target at most 20 %%)\n",
              100 * (withList.measurement.seconds - first.measurement.seconds) / first.measurement.seconds,
              100 * (withFocus.measurement.seconds - first.measurement.seconds) / first.measurement.seconds);
  std::printf("  records %.1fx, peak RSS %.1f MiB and %.1f MiB\n",
              static_cast<double>(first.measurement.items) / static_cast<double>(small.measurement.items),
              small.peakMiB, first.peakMiB);
}

// ---- The whole program in a terminal

// The program and the demo database beside this benchmark in the build
// directory.
std::string buildDirectory() {
  return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string();
}

// A session typed ahead as one script: every character is one key, CR the
// Enter key.
struct SessionScript {
  const char* what;
  std::string keys;
};

// Empties the directory of what an earlier run wrote, so that every run
// writes the same file names; the index is kept when the script uses it.
void removeOutputOf(const std::string& directory, bool keepIndex) {
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::string name = entry.path().filename().string();
    bool paf = name == "indiv2.dat" || name == "marr2.dat" || name == "name2.dat";
    if (paf || (keepIndex && name == "trevol.idx")) continue;
    std::filesystem::remove(entry.path());
  }
}

constexpr int kTerminalTimeoutMs = 120'000;

// Runs the program itself in a pseudo-terminal of 80 x 25 opened here:
// the keys are typed ahead at once, and the program's output is read as
// fast as it comes, as a terminal emulator does. The time runs from the
// start of the program to its end.
Measurement terminalRun(const std::string& directory, const SessionScript& script, bool keepIndex) {
  removeOutputOf(directory, keepIndex);
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) std::abort();
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) std::abort();
  // Raw from the start, so that keys typed before the program sets its own
  // mode arrive as they are.
  termios mode{};
  ::tcgetattr(slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(slave, TCSANOW, &mode);
  winsize size{};
  size.ws_row = kScreenRows;
  size.ws_col = kScreenColumns;
  ::ioctl(master, TIOCSWINSZ, &size);
  std::string program = buildDirectory() + "/trevol";

  Clock::time_point start = Clock::now();
  pid_t child = ::fork();
  if (child < 0) std::abort();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    ::close(slave);
    ::close(master);
    ::setenv("TERM", "xterm", 1);
    ::setenv("TREVOL_PRINTER", "/dev/null", 1);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  std::string keys = script.keys;
  for (char& key : keys) {
    if (key == '\n') key = '\r';
  }
  if (::write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
  Measurement m;
  std::vector<char> drained(64 * 1024);
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    int got = ::poll(&ready, 1, kTerminalTimeoutMs);
    if (got == 0) {
      std::fprintf(stderr, "%s: the program did not end; is the script right?\n", script.what);
      ::kill(child, SIGKILL);
      break;
    }
    if (got < 0) continue;
    ssize_t bytes = ::read(master, drained.data(), drained.size());
    if (bytes <= 0) break;  // EIO: the program has ended and closed the terminal
    m.outputBytes += bytes;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  m.seconds = secondsSince(start);
  ::close(master);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: the program ended with status %d\n", script.what, status);
    std::exit(1);
  }
  return m;
}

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
  writeChartDatabase(pedigree.path());
  writeFullPedigreeIndex(pedigree.file("trevol.idx"));
  // The index there is used as it is.
  compareTerminal(pedigree.path(), {"1M-record pedigree: chart, list", pedigree.path() + "\nEAYYT\nD\nQK"}, true);
}

// ---- GEDCOM export

// A database at the format's limits: 65,535 individuals and 32,767
// families (family links kept to 15 bits, as the import keeps them), every
// person with a name, a birth date and place and a death date, every
// family with a marriage; each person but the oldest a child of a family
// of people with higher RINs, so the pedigree has no loops.
constexpr int kExportIndividuals = kLargestRin;
constexpr int kExportFamilies = 32767;

void writeExportDatabase(const std::string& directory) {
  writer::PafDatabase db;
  const writer::Place places[] = {
      {"Ulm", "Alb-Donau", "W\x81rttemberg", "Deutschland"}, {"Cove", "Cache", "Utah", "USA"}, {"", "", "", "England"}};
  for (int rin = 1; rin <= kExportIndividuals; ++rin) {
    writer::Person person;
    person.surname = "S" + std::to_string(rin % 5000);
    person.given = {"G" + std::to_string(rin % 3000), rin % 3 == 0 ? "H" + std::to_string(rin % 700) : "", ""};
    person.sex = rin % 2 == 1 ? 'M' : 'F';
    person.birth = writer::encodePafDate(1500 + rin % 500, 1 + rin % 12, 1 + rin % 28);
    person.birthPlace = places[rin % 3];
    person.death = writer::encodePafDate(1560 + rin % 450, 0, 0, writer::DateQualifier::About, rin % 2);
    db.addPerson(person);
  }
  for (int family = 1; family <= kExportFamilies; ++family) {
    auto husband = static_cast<Rin>(2 * family - 1);
    auto wife = static_cast<Rin>(2 * family);
    db.marry(husband, wife, writer::encodePafDate(1520 + family % 480, 6), places[family % 3]);
  }
  for (int rin = 1; rin <= kExportIndividuals; ++rin) {
    int family = rin / 2 + 1 + rin % 97;
    if (family <= kExportFamilies) db.setParents(static_cast<Rin>(rin), static_cast<Link>(family));
  }
  db.write(directory);
}

// Counts the bytes written and keeps none.
class CountingBuffer final : public std::streambuf {
 public:
  std::int64_t bytes = 0;

 protected:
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
  for (std::int64_t r = 2; r <= paf.individualRecordCount(); ++r) seen += paf.individualAtRecord(r).surname();
  for (std::int64_t f = 1; f < paf.familyRecordCount(); ++f) seen += paf.family(static_cast<Link>(f)).husband();
  for (std::int64_t n = 2; n <= paf.nameRecordCount(); ++n) seen += paf.nameAtRecord(n).lower();
  Measurement m;
  m.seconds = secondsSince(start);
  m.items = seen > 0 ? kExportIndividuals : 0;
  return m;
}

void printExportLine(const char* what, const Result& r) {
  std::printf("  %-44s %8" PRId64 " people %7.3f s %6.1f MiB out  peak RSS %6.1f MiB\n", what, r.measurement.items,
              r.measurement.seconds, static_cast<double>(r.measurement.outputBytes) / (1 << 20), r.peakMiB);
}

void benchmarkExport() {
  testing::TempDir dir;
  writeExportDatabase(dir.path());
  std::uint64_t databaseBytes = 0;
  for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"})
    databaseBytes += std::filesystem::file_size(dir.file(name));
  std::printf("GEDCOM export: %d individuals, %d families, %.1f MiB of PAF files\n", kExportIndividuals,
              kExportFamilies, static_cast<double>(databaseBytes) / (1 << 20));
  Result exported = measure([&] { return exportOf(dir.path()); });
  testing::TempDir out;
  Result command = measure([&] { return exportCommandOf(dir.path(), out.file("all.ged")); });
  Result baseline = measure([&] { return readThreeFilesOf(dir.path()); });
  printExportLine("export of the whole database (no file)", exported);
  printExportLine("trevol-export -o FILE (synced, renamed)", command);
  printExportLine("baseline: every record of the three files", baseline);
}

// ---- The printer: a file beside a printer command

constexpr std::int64_t kPrinterLines = 1'000'000;

// A million 100-byte lines, sent as a chart sends them and ended as a chart
// ends its printer output.
Measurement printLinesTo(const std::string& target) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string line = std::string(98, 'x') + "\r\n";
  DevicePrinter printer(target);
  Clock::time_point start = Clock::now();
  for (std::int64_t i = 0; i < kPrinterLines; ++i) printer.write(line);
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
void benchmarkPrinter() {
  testing::TempDir dir;
  std::printf("printer: %" PRId64 " lines of 100 bytes\n", kPrinterLines);
  printPrinterLine("to a file (baseline)", measure([&] { return printLinesTo(dir.file("printout.prn")); }));
  ::unlink(dir.file("printout.prn").c_str());
  printPrinterLine("to the command |cat > /dev/null", measure([] { return printLinesTo("|cat > /dev/null"); }));
}

}  // namespace
}  // namespace trevol::bench

namespace {

struct NamedBenchmark {
  const char* name;
  void (*run)();
};

constexpr NamedBenchmark kBenchmarks[] = {
    {"index", trevol::bench::benchmarkIndexBuild},  {"ahnentafel", trevol::bench::benchmarkAhnentafelChart},
    {"search", trevol::bench::benchmarkNameSearch}, {"descendant", trevol::bench::benchmarkDescendantChart},
    {"terminal", trevol::bench::benchmarkTerminal}, {"export", trevol::bench::benchmarkExport},
    {"printer", trevol::bench::benchmarkPrinter},
};

// Each benchmark runs in a process of its own, started afresh: a forked
// measurement inherits the resident memory of its parent, so one that ran
// after another would report the other's memory as its own.
int runEachInItsOwnProcess(const char* self) {
  for (const NamedBenchmark& benchmark : kBenchmarks) {
    std::fflush(stdout);
    pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
      ::execl(self, self, benchmark.name, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return runEachInItsOwnProcess("/proc/self/exe");
  for (const NamedBenchmark& benchmark : kBenchmarks) {
    if (std::strcmp(argv[1], benchmark.name) == 0) {
      benchmark.run();
      return 0;
    }
  }
  std::fprintf(stderr,
               "usage: trevol_bench [index | ahnentafel | search | descendant | terminal | export | printer]\n");
  return 2;
}
