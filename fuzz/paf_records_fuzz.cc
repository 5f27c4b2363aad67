// The record readers on a fuzzed database: the highest RIN of the header,
// every individual record with the names, places and dates it links to, and
// the families it links to with their husbands and wives. Every read either
// gives a record or fails soundly.
//
// Input: indiv2.dat, marr2.dat and name2.dat, split at the file separator;
// a file without its piece is missing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/step_numbers.h"
#include "fuzz/fuzz_input.h"
#include "paf/dates.h"
#include "paf/names.h"
#include "paf/paf_files.h"
#include "testing/temp_dir.h"

namespace {

using namespace trevol;

constexpr std::int64_t kRecordsVisited = 64;

// One read operation: it gives its result or fails soundly.
void attempt(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    fuzz::checkSoundFailure(failure);
  }
}

void readPlace(const PafFiles& paf, const PlaceLinks& place) {
  for (Link link : place) attempt([&] { readNameText(paf, link); });
}

void readFamily(const PafFiles& paf, Link link) {
  if (link == 0) return;
  std::optional<FamilyRecord> family;
  attempt([&] { family = paf.family(link); });
  if (!family) return;
  decodePafDate(family->marriageDate());
  readPlace(paf, family->marriagePlace());
  for (Rin spouse : {family->husband(), family->wife()}) {
    if (spouse != 0) attempt([&] { paf.individual(spouse); });
  }
}

void readIndividual(const PafFiles& paf, const IndividualRecord& person) {
  attempt([&] { readNameText(paf, person.surname()); });
  for (int n = 1; n <= 3; ++n) attempt([&] { readNameText(paf, person.givenName(n)); });
  for (const PafDate& date : {person.birthDate(), person.christeningDate(), person.deathDate(), person.burialDate()}) {
    decodePafDate(date);
  }
  for (const PlaceLinks& place :
       {person.birthPlace(), person.christeningPlace(), person.deathPlace(), person.burialPlace()}) {
    readPlace(paf, place);
  }
  readFamily(paf, person.ownFamily());
  readFamily(paf, person.parentsFamily());
}

void readDatabase(const PafFiles& paf) {
  double highest = paf.highestRin();
  if (!std::isfinite(highest)) fuzz::violated("highest RIN not finite");
  std::int64_t last = std::min(paf.individualRecordCount() + 1, kRecordsVisited);
  for (std::int64_t record = 1; record <= last; ++record) {
    std::optional<IndividualRecord> person;
    attempt([&] { person = paf.individualAtRecord(record); });
    if (person) readIndividual(paf, *person);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> pieces = fuzz::splitInput({data, size}, 3);
  testing::TempDir dir;
  fuzz::writeDatabase(dir.path(), pieces);
  std::map<std::string, std::string> before = fuzz::directoryContents(dir.path());
  FileSystem files;
  attempt([&] {
    StepScope scope(step_number::kFinderOpenFiles);
    PafFiles paf(files, {dir.file("indiv2.dat"), dir.file("marr2.dat"), dir.file("name2.dat")});
    readDatabase(paf);
  });
  if (fuzz::directoryContents(dir.path()) != before) fuzz::violated("reading changed the PAF files");
  return 0;
}
