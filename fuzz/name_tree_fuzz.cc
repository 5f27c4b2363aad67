// The name tree lookup on a fuzzed name file: links past the end, cycles,
// links that read negative as signed, a missing root. The lookup ends, and
// what it finds is a record of the file whose text is the key.
//
// Input: the typed name, then name2.dat after the file separator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/step_numbers.h"
#include "fuzz/fuzz_input.h"
#include "paf/names.h"
#include "paf/paf_files.h"
#include "search/name_search.h"
#include "testing/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trevol;
  std::vector<std::string_view> pieces = fuzz::splitInput({data, size}, 2);
  if (pieces.size() < 2) return 0;
  testing::TempDir dir;
  dir.write("name2.dat", pieces[1]);
  FileSystem files;
  StepScope scope(step_number::kSearchOpenNames);
  PafFiles names(files, {"", "", dir.file("name2.dat")});
  std::string key = foldNameCase(pieces[0]);
  std::optional<std::int64_t> found;
  try {
    found = findNameRecord(names, key);
  } catch (const Failure& failure) {
    fuzz::checkSoundFailure(failure);
    return 0;
  }
  if (!found) return 0;
  if (*found < 2 || *found > names.nameRecordCount()) {
    fuzz::violated("found record " + std::to_string(*found) + " outside the name file");
  }
  if (foldNameCase(trimNameText(names.nameAtRecord(*found).text())) != key) {
    fuzz::violated("found a record whose text is not the key");
  }
  return 0;
}
