// The name helpers: trimming and folding of any text, and reading name
// texts by every link from a fuzzed name file.
//
// Input: piece 1 is a text for the trimming and folding and a list of
// 16-bit links (little-endian); piece 2 is name2.dat.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/step_numbers.h"
#include "fuzz/fuzz_input.h"
#include "paf/names.h"
#include "paf/paf_files.h"
#include "testing/temp_dir.h"

namespace {

using namespace trevol;

void checkTrimAndFold(std::string_view text) {
  std::string trimmed = trimNameText(text);
  // A text of nothing but blanks must therefore keep at least one character.
  if (text.empty() != trimmed.empty()) fuzz::violated("trimming emptied a text or filled an empty one");
  // substr stops at the end of the text, so a trimmed text longer than its source fails here too.
  if (text.substr(0, trimmed.size()) != trimmed) fuzz::violated("trimming changed more than the end");
  std::string folded = foldNameCase(text);
  if (folded.size() != text.size()) fuzz::violated("folding changed the length");
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Compared as unsigned, bytes from 128 up count as above Z instead of negative.
    unsigned char before = static_cast<unsigned char>(text[i]);
    unsigned char after = static_cast<unsigned char>(folded[i]);
    if (before <= 'Z' && after != before) fuzz::violated("folding changed a character at or below Z");
    // Folding is plain arithmetic on every byte above Z, letter or not: 'a' (97) gives 'A' (65),
    // and '{' (123) gives '[' (91).
    if (before > 'Z' && after != before - 32) fuzz::violated("folding moved a character by other than 32");
  }
  std::string shown = displayNameCase(text);
  if (shown.size() != text.size()) fuzz::violated("showing in capitals changed the length");
  // Only capitals are held to this: folding twice may move a character again, as '{' becomes '['
  // and then ';'.
  if (displayNameCase(shown) != shown) fuzz::violated("capitals shown in capitals changed");
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char before = static_cast<unsigned char>(text[i]);
    unsigned char after = static_cast<unsigned char>(shown[i]);
    if (before < 'a' && after != before) fuzz::violated("showing in capitals changed a character below a");
  }
}

// Takes at most 32 links, from the first 64 bytes, and ignores an odd last byte.
void readEveryLink(const PafFiles& paf, std::string_view links) {
  for (std::size_t i = 0; i + 1 < links.size() && i < 64; i += 2) {
    // The bytes 0x34 0x12 give link 0x1234. Without the unsigned casts, a low byte from 0x80 up
    // could be sign-extended and overwrite the high byte with ones.
    Link link =
        static_cast<Link>(static_cast<unsigned char>(links[i]) | (static_cast<unsigned char>(links[i + 1]) << 8));
    // Caught inside the loop, so that one link that fails soundly does not keep the later ones
    // from being read.
    try {
      std::string text = readNameText(paf, link);
      if (text.size() > kNameTextLength) fuzz::violated("name text longer than its field");
    } catch (const Failure& failure) {
      fuzz::checkSoundFailure(failure);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> pieces = fuzz::splitInput({data, size}, 2);
  checkTrimAndFold(pieces[0]);
  // The text checks need no file, so they have already run when an input without a name file ends
  // here.
  if (pieces.size() < 2) return 0;
  testing::TempDir dir;
  dir.write("name2.dat", pieces[1]);
  FileSystem files;
  StepScope scope(step_number::kSearchOpenNames);
  PafFiles paf(files, {"", "", dir.file("name2.dat")});
  readEveryLink(paf, pieces[0]);
  return 0;
}
