#include "tools/print/paper.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace trevol::print {

namespace {

constexpr const char* kPaperSizeFile = "/etc/papersize";

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

// The locale's paper width, or 0 when the locale says nothing of its own.
int localePaperWidth() {
#ifdef _NL_PAPER_WIDTH
  // Asked of a locale object of its own, so that the process's locale
  // stays "C" for everything else.
  locale_t paper = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
  if (paper == static_cast<locale_t>(0)) return 0;
  std::string name = ::nl_langinfo_l(NL_LOCALE_NAME(LC_PAPER), paper);
  int width = 0;
  if (name != "C" && name != "POSIX" && !name.starts_with("C.")) {
    // glibc gives the number as the value of the pointer.
    width = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, paper)));
  }
  ::freelocale(paper);
  return width;
#else
  return 0;
#endif
}

}  // namespace

std::optional<Paper> paperNamed(std::string_view name) {
  std::string key = lowered(name);
  if (key == "letter") return Paper::Letter;
  if (key == "a4") return Paper::A4;
  return std::nullopt;
}

std::optional<Paper> paperOfSizeFile(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word.starts_with('#')) continue;
    return paperNamed(word);
  }
  return std::nullopt;
}

std::optional<Paper> paperOfWidth(int millimetres) {
  if (millimetres == 210) return Paper::A4;
  if (millimetres == 216) return Paper::Letter;
  return std::nullopt;
}

SystemPaper systemPaper() {
  if (const char* variable = std::getenv("PAPERSIZE"); variable != nullptr && *variable != '\0') {
    if (std::optional<Paper> paper = paperNamed(variable)) return {*paper, "PAPERSIZE"};
  }
  const char* conf = std::getenv("PAPERCONF");
  std::string file = conf != nullptr && *conf != '\0' ? conf : kPaperSizeFile;
  if (std::optional<Paper> paper = paperOfSizeFile(file)) return {*paper, file};
  if (std::optional<Paper> paper = paperOfWidth(localePaperWidth())) return {*paper, "LC_PAPER"};
  return {Paper::Letter, "the default"};
}

}  // namespace trevol::print
