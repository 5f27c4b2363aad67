// The GEDCOM import on any file: the import either refuses the file or
// gives a database that the writer writes and the program's own readers
// read back, person by person, with their names, dates and families.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "paf/dates.h"
#include "paf/names.h"
#include "paf/paf_files.h"
#include "testing/memory_disk.h"
#include "testing/temp_dir.h"
#include "tools/import/database_replacement.h"
#include "tools/import/gedcom_import.h"

namespace {

using namespace trevol;

void readBack(const std::string& directory, std::size_t people) {
  FileSystem files;
  PafFiles paf(files, {directory + "/indiv2.dat", directory + "/marr2.dat", directory + "/name2.dat"});
  if (paf.individualRecordCount() != static_cast<std::int64_t>(people) + 1) {
    fuzz::violated("the individual file does not hold every person");
  }
  if (paf.highestRin() != static_cast<double>(people)) fuzz::violated("the header's highest RIN is wrong");
  for (std::size_t rin = 1; rin <= people; ++rin) {
    IndividualRecord person = paf.individual(static_cast<Rin>(rin));
    readNameText(paf, person.surname());
    for (int n = 1; n <= 3; ++n) readNameText(paf, person.givenName(n));
    decodePafDate(person.birthDate());
    for (Link family : {person.ownFamily(), person.parentsFamily()}) {
      if (family != 0) paf.family(family);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  gedcom::ImportResult result;
  try {
    result = gedcom::importGedcom(in);
  } catch (const gedcom::ImportRefused&) {
    return 0;  // more than the PAF files can hold: refused, nothing written
  }
  // The replacement runs in a directory in memory (flushing a real one
  // for every input would slow the fuzzer down a hundredfold); its files
  // are then read back from a real directory by the program's readers.
  writer::PafFileContents files = result.database.contents();
  testing::MemoryDisk memory;
  memory.makeDirectory("/fuzz");
  gedcom::replaceDatabase(memory, "/fuzz", files, gedcom::Overwrite::Replace);
  std::map<std::string, std::string> placed;
  for (const std::string& name : memory.entries("/fuzz")) placed[name] = memory.readFile("/fuzz/" + name);
  if (placed.size() != 3 || placed["indiv2.dat"] != files.individualFile || placed["marr2.dat"] != files.familyFile ||
      placed["name2.dat"] != files.nameFile)
    fuzz::violated("the replacement did not leave exactly the three new files");
  testing::TempDir dir;
  for (const auto& [name, bytes] : placed) dir.write(name, bytes);
  readBack(dir.path(), result.database.personCount());
  return 0;
}
