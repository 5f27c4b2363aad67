#pragma once
// How a name text with a slash stands in a GEDCOM NAME line, whose two
// slashes mark the surname: shared by the export, which writes it so,
// and the import, which knows it again.

#include <string>
#include <string_view>

namespace trevol {

// The text with a blank for each slash ("Smith/Smyth" as "Smith Smyth"),
// no blank doubled and none at either end.
inline std::string slashesAsBlanks(std::string_view text) {
  std::string plain;
  for (char c : text) {
    char put = c == '/' ? ' ' : c;
    if (put == ' ' && (plain.empty() || plain.back() == ' ')) continue;
    plain += put;
  }
  if (!plain.empty() && plain.back() == ' ') plain.pop_back();
  return plain;
}

}  // namespace trevol
