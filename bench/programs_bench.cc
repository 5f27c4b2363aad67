// The programs as a user runs them, each a process of its own: their time
// and their peak memory, for work small and large. The databases are made
// in child processes, so that this one stays as small as a program's
// floor. The programs are those
// of programDirectory(), so that an earlier commit's are measured in the
// same run as these.

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/benchmarks.h"
#include "bench/databases.h"
#include "bench/terminal_run.h"
#include "testing/temp_dir.h"
#include "tools/export/export_command.h"

namespace trevol::bench {
namespace {

constexpr int kImportIndividuals = 60000;

// The program and its companions as a build directory holds them.
std::string program(const std::string& name) {
  return programDirectory() + (name == "trevol" ? "/" : "/tools/") + name;
}

const std::string kRoyals = TREVOL_SOURCE_DIR "/../shared/data/ROYALS.GED";

void printProgramLine(const char* what, const Result& r) {
  std::printf("  %-44s %7.3f s  peak RSS %6.1f MiB\n", what, r.measurement.seconds, r.peakMiB);
}

// The GEDCOM file of a generated database of `individuals` people.
void writeGedcomOf(const std::string& directory, int individuals, const std::string& output) {
  std::filesystem::create_directories(directory);
  writeExportDatabase(directory, individuals);
  std::ostringstream out;
  std::ostringstream err;
  if (gedcom_export::runExportCommand({directory, "-o", output}, out, false, err) != 0) {
    std::fprintf(stderr, "the export for the import benchmark failed: %s\n", err.str().c_str());
    std::exit(1);
  }
}

// Imports `gedcom` into a directory made afresh.
Measurement importOf(const std::string& gedcom, const std::string& target) {
  std::filesystem::remove_all(target);
  return runProgram({program("trevol-import"), gedcom, target});
}

// ROYALS imported, its index of 10 generations built and its Ahnentafel
// chart written to a chart file, in a pseudo-terminal: a small session.
void smallSession() {
  if (!std::filesystem::exists(kRoyals)) {
    std::printf("  (no %s: the small session is left out)\n", kRoyals.c_str());
    return;
  }
  testing::TempDir royals;
  importOf(kRoyals, royals.file("db"));
  std::string directory = royals.file("db");
  Result session = measure([&] {
    return terminalRun(directory, {"ROYALS: index of 10 generations, chart", directory + "\n\n10\nAYNDRoyals\nQK"},
                       false);
  });
  printProgramLine("ROYALS session: 10 generations, chart", session);
}

}  // namespace

void benchmarkPrograms() {
  std::printf("The programs as processes of their own: time and peak memory\n");
  Result version = measure([] { return runProgram({program("trevol"), "--version"}); });
  printProgramLine("trevol --version (the floor)", version);
  smallSession();

  testing::TempDir work;
  std::string gedcom = work.file("people.ged");
  inChildProcess([&] { writeGedcomOf(work.file("generated"), kImportIndividuals, gedcom); });
  Result imported = measure([&] { return importOf(gedcom, work.file("imported")); });
  std::string importText = "trevol-import of " + std::to_string(kImportIndividuals) + " people";
  printProgramLine(importText.c_str(), imported);

  testing::TempDir limits;
  inChildProcess([&] { writeExportDatabase(limits.path()); });
  std::string output = work.file("all.ged");
  Result exported = measure([&] { return runProgram({program("trevol-export"), limits.path(), "-o", output}); });
  std::string exportText = "trevol-export -o FILE of " + std::to_string(kExportIndividuals) + " people";
  printProgramLine(exportText.c_str(), exported);
}

}  // namespace trevol::bench
