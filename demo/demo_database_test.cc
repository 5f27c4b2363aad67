/*
 * Checks the demo database in the build directory by reading it with the program's own index
 * builder and PAF readers. The first test builds an index over thirteen generations, looks at its
 * records and then searches the individuals for one known birth. The second reads every individual
 * once and asks for each kind of entry whether at least one person shows it. Both skip when the
 * individual file is not there, so a build without the demo does not fail here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "index/index_build_screen.h"
#include "index/index_file.h"
#include "paf/dates.h"
#include "paf/names.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

const std::string kDemoDirectory = TREVOL_BINARY_DIR "/demo";

// The demo as the README presents it: RIN 1 over 13 generations, with
// ancestors who stand in the pedigree more than once.
TEST(DemoDatabase, IndexOfRinOneSpansThirteenGenerationsWithRepeatedAncestors) {
  if (!std::filesystem::exists(kDemoDirectory + "/indiv2.dat")) {
    GTEST_SKIP() << "no demo database in " << kDemoDirectory << " (the demo_database target writes it)";
  }
  // The index goes into a directory of its own; the demo stays untouched.
  testing::TempDir dir;
  RunSettings settings;
  settings.usePafDirectory(kDemoDirectory + "/");
  // usePafDirectory names only the three PAF files, so the index path has to be set separately and
  // can lie in another directory.
  settings.indexFile = dir.file("trevol.idx");
  testing::ScriptedConsole console;
  // Both answers are queued before buildIndex runs: an empty line, then 13 for the generations.
  console.typeLine("").typeLine("13");
  FileSystem files;
  testing::CapturedPrinter printer;
  ErrorHandler errors(console.console(), files, printer, settings);
  SessionContext context{console.console(), files, printer, errors, settings};
  buildIndex(context);

  IndexReader index(files, settings.indexFile);
  std::map<Rin, int> places;
  double highest = 0;
  // Index records are numbered from 1, so recordCount is itself the last number read.
  for (std::int64_t k = 1; k <= index.recordCount(); ++k) {
    IndexRecord record = index.read(k);
    ++places[record.rin];
    highest = std::max(highest, record.ahnentafel);
  }
  // Generation 13 begins at number 2^12 = 4096; a highest number below that means the pedigree
  // stopped earlier.
  EXPECT_GE(highest, std::ldexp(1.0, 12)) << "no ancestor in generation 13";
  int repeated = 0;
  // Counts people, not extra places: a RIN found at four places adds 1, just as one found at two
  // does.
  for (const auto& [rin, count] : places) repeated += count > 1;
  EXPECT_GE(repeated, 10) << "too few ancestors reached along more than one line";
  // The base individual's marriage is family 1.
  EXPECT_EQ(index.read(1), (IndexRecord{1, 1, 1}));

  PafFiles paf(
      files, {.individualFile = settings.individualFile, .familyFile = "", .nameFile = kDemoDirectory + "/name2.dat"});
  // Someone was born on 5 December 1750 in Lancaster, Lancaster, Pennsylvania.
  bool lancaster = false;
  for (Rin rin = 1; rin <= paf.highestRin(); ++rin) {
    IndividualRecord person = paf.individual(rin);
    PlaceLinks place = person.birthPlace();
    // Once true it stays true, and the || then spares the name reads for the remaining people. The
    // fourth link must be 0, so the place has three levels and no more.
    lancaster =
        lancaster ||
        (decodePafDate(person.birthDate()) == " 5 Dec 1750" && readNameText(paf, place[0]) == "Lancaster" &&
         readNameText(paf, place[1]) == "Lancaster" && readNameText(paf, place[2]) == "Pennsylvania" && place[3] == 0);
  }
  EXPECT_TRUE(lancaster);
}

// The kinds of entry the README tells a first-time user to look for in the
// demo: a change to its plan that loses one fails here.
TEST(DemoDatabase, HoldsEveryKindOfEntryTheReadmeShows) {
  if (!std::filesystem::exists(kDemoDirectory + "/indiv2.dat")) {
    GTEST_SKIP() << "no demo database in " << kDemoDirectory << " (the demo_database target writes it)";
  }
  FileSystem files;
  PafFiles paf(
      files,
      {.individualFile = kDemoDirectory + "/indiv2.dat", .familyFile = "", .nameFile = kDemoDirectory + "/name2.dat"});
  std::vector<IndividualRecord> people;
  for (Rin rin = 1; rin <= paf.highestRin(); ++rin) people.push_back(paf.individual(rin));
  auto empty = [](const PafDate& date) { return date == PafDate{}; };
  auto dateShown = [&](std::string_view text) {
    // The text is captured by copy because the returned lambda outlives this call, and with it the
    // parameter.
    return [&, text](const IndividualRecord& p) {
      return decodePafDate(p.birthDate()).find(text) != std::string::npos ||
             decodePafDate(p.deathDate()).find(text) != std::string::npos;
    };
  };
  struct Kind {
    const char* what;
    std::function<bool(const IndividualRecord&)> shows;
  };
  const Kind kinds[] = {
      {"a dual date", dateShown("/")},
      {"before", dateShown("Bef ")},
      {"about", dateShown("Abt ")},
      {"after", dateShown("Aft ")},
      {"an exact date",
       [](const IndividualRecord& p) {
         std::string text = decodePafDate(p.birthDate());  // " 5 Dec 1750", " Abt 1750"
         // Position 0 holds a space, so a digit at position 1 is the start of the day; the size
         // check keeps an empty text from being indexed.
         return text.size() > 1 && std::isdigit(static_cast<unsigned char>(text[1]));
       }},
      {"christening without birth",
       [&](const IndividualRecord& p) { return empty(p.birthDate()) && !empty(p.christeningDate()); }},
      {"burial without death",
       [&](const IndividualRecord& p) { return empty(p.deathDate()) && !empty(p.burialDate()); }},
      {"an UNKNOWN surname", [&](const IndividualRecord& p) { return readNameText(paf, p.surname()) == "UNKNOWN"; }},
      {"three given names", [](const IndividualRecord& p) { return p.givenName(3) != 0; }},
      {"no given names", [](const IndividualRecord& p) { return p.givenName(1) == 0; }},
  };
  for (const Kind& kind : kinds) {
    EXPECT_TRUE(std::any_of(people.begin(), people.end(), kind.shows)) << "the demo lacks " << kind.what;
  }
}

}  // namespace
}  // namespace trevol
