#pragma once
// Name texts of the name file: reading by link, trimming of the stored
// filler, and the program's only upper-casing of names.

#include <string>
#include <string_view>

#include "paf/paf_files.h"

namespace trevol {

// The display text of a name link, possibly empty: empty for link 0, for a
// stored text whose number value is above zero, and for a link beyond the
// end of the name file.
std::string readNameText(const PafFiles& paf, Link link);
// The text without trailing blanks, control characters and characters
// above code 127; the first character is never removed.
std::string trimNameText(std::string_view text);
// Every character above "Z" moved down by 32 codes.
std::string foldNameCase(std::string_view text);

}  // namespace trevol
