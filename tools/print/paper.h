#pragma once
// The paper that trevol-print lays its pages out on when no --paper is
// given: the one the system is set up for, as other printing programs find
// it, letter when nothing says.

#include <optional>
#include <string>
#include <string_view>

#include "tools/print/print_stream.h"

namespace trevol::print {

// "letter" or "a4", in any case; nothing for another name.
std::optional<Paper> paperNamed(std::string_view name);

// The paper named by a paper size file such as /etc/papersize: its first
// word outside comments (lines starting with #). Nothing when the file
// cannot be read or names a paper other than letter or A4.
std::optional<Paper> paperOfSizeFile(const std::string& path);

// The paper of a locale's paper width in millimetres (LC_PAPER): 210 is
// A4, 216 letter; nothing for any other width.
std::optional<Paper> paperOfWidth(int millimetres);

struct SystemPaper {
  Paper paper;
  std::string source;  // where it came from, as "/etc/papersize"
};

// In this order: the environment variable PAPERSIZE, the file named by
// PAPERCONF or else /etc/papersize, the paper of the LC_PAPER locale
// (unless that is the C or POSIX locale, which says nothing), letter.
SystemPaper systemPaper();

}  // namespace trevol::print
