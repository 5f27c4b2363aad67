/*
 * Turns text a user typed into a path by trying looser readings of it until one names a directory.
 * The four readings are built first and then put to the disk in order, so a directory whose name
 * really holds blanks or quotes wins over its stripped form.
 */
#include "platform/typed_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace trevol {
namespace {

std::string_view withoutBlanksAround(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // A character other than a blank exists here, so both positions are valid: "  ab " gives first
  // 2, last 3 and length 2.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isQuote(char ch) { return ch == '\'' || ch == '"'; }

// The text inside one pair of matching quotes, or the text itself.
std::string_view withoutQuotesAround(std::string_view text) {
  // The size test keeps out a lone quote, which is its own front and back and would give the
  // length 1 - 2.
  if (text.size() >= 2 && isQuote(text.front()) && text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

std::string withHomeRead(std::string_view path, const std::string& home) {
  const bool tilde = path == "~" || path.starts_with("~/");
  if (!tilde || home.empty()) return std::string(path);
  std::string_view rest = path.substr(1);
  // With the home "/" the text "~/x" gives "/x", not "//x".
  if (home.ends_with('/') && rest.starts_with('/')) rest.remove_prefix(1);
  return home + std::string(rest);
}

bool namesDirectory(const std::string& path, Disk& disk) {
  FileStatus status;
  return !path.empty() && disk.stat(path, status) == 0 && status.kind == FileStatus::Kind::Directory;
}

}  // namespace

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    // The entry's strings lie in buffer, so the name is copied into the result before buffer goes.
    return found->pw_dir;
  }
  return {};
}

std::vector<std::string> typedPathReadings(std::string_view typed, const std::string& home) {
  const std::string_view unblanked = withoutBlanksAround(typed);
  const std::string_view unquoted = withoutQuotesAround(unblanked);
  std::vector<std::string> readings;
  for (std::string_view reading : {typed, unblanked, unquoted, withoutBlanksAround(unquoted)}) {
    readings.push_back(withHomeRead(reading, home));
  }
  return readings;
}

std::string resolveTypedPath(std::string_view typed, const std::string& home, Disk& disk) {
  for (const std::string& path : typedPathReadings(typed, home)) {
    if (namesDirectory(path, disk)) return path;
  }
  return withHomeRead(typed, home);
}

}  // namespace trevol
