#pragma once
// Name texts of the name file: reading by link, trimming of the stored
// filler, and the two upper-casings of names: the fold the name tree is
// ordered and searched by, and the fold names are shown in.

#include <string>
#include <string_view>

#include "paf/paf_files.h"

namespace trevol {

// The display text of a name link, trimmed, possibly empty: empty for link
// 0, for a link beyond the end of the name file, and for a stored text that
// is nothing but a number above zero (the kind of text the header record
// holds). A text that merely begins with a number, such as "17 Bruton St.",
// is a name like any other.
// Control bytes (below 32, and 127) of the stored text are given as "?".
std::string readNameText(const PafFiles& paf, Link link);
// Whether a trimmed stored text reads as empty text: one that is nothing but
// a number above zero, a count like the one of the name file's header
// record rather than a name. Every reader of name texts goes by it.
bool showsAsNothing(std::string_view trimmed);
// The text without trailing blanks, control characters and characters
// above code 127; the first character is never removed.
std::string trimNameText(std::string_view text);
// The comparison key of a name: every character above "Z" moved down by 32
// codes. The name trees of stored name files are ordered by it, so it
// stays as it is; it is never shown.
std::string foldNameCase(std::string_view text);
// A name as it is shown in capitals: "a" to "z" become "A" to "Z", and a
// code page 437 small letter that has a capital there becomes that capital
// (ü, é, ä, å, æ, ç, ö, ñ); every other character stays as it is.
std::string displayNameCase(std::string_view text);

}  // namespace trevol
