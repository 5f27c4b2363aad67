#pragma once
// The directory a typed path names. The path is used byte for byte as it
// was typed, with the two readings a user expects of a typed path:
//
// - a leading "~" or "~/" stands for the home directory;
// - a path pasted with quotes around it or with blanks before or after it:
//   when the path as typed names no directory, but does with the blanks
//   around it taken off, or one pair of matching quotes ('...' or "..."),
//   or both, that one is used.

#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"

namespace trevol {

// HOME, or when it is not set (or empty) the home directory of the user's
// entry in the password file; empty when neither is known.
std::string homeDirectory();

// The path the typed text names, `home` standing for "~" (a "~" stays as
// typed when `home` is empty). When no reading names a directory the path
// as typed, with "~" read, is given: what is not there is reported by those
// who use it.
std::string resolveTypedPath(std::string_view typed, const std::string& home, Disk& disk);

// The readings of the typed text in the order they are tried, "~" read:
// as typed, without the blanks around it, without the quotes inside those
// blanks, and without blanks that stood inside the quotes.
std::vector<std::string> typedPathReadings(std::string_view typed, const std::string& home);

}  // namespace trevol
