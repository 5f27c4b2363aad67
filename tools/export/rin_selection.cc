/*
 * Turns a saved selection of people into a vector of flags indexed by RIN. Each read function
 * loads its file with a size cap and hands the bytes to the matching parser, which can also be
 * called alone on bytes already in memory. Faults found in a file are thrown as
 * SelectionUnreadable, so a caller gets a whole selection or none.
 */
#include "tools/export/rin_selection.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace trevol::gedcom_export {
namespace {

// A RIN list of every RIN is under a megabyte; anything far larger is no
// RIN list and is not read into memory.
constexpr std::size_t kLargestList = 4 * 1024 * 1024;

// Reads up to one byte more than the limit, so that a result longer than the limit tells the
// caller that the file is too large without loading the rest.
std::string readWhole(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SelectionUnreadable("cannot read " + path + ": " + std::strerror(errno));
  std::string bytes(limit + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the end and fail flags, which is the usual case; only
  // bad() means a read error.
  if (in.bad()) throw SelectionUnreadable("cannot read " + path + ": " + std::strerror(errno));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A line of the file as a message quotes it: printable ASCII as it is,
// every other byte as "\xNN", so that nothing of the file acts on the
// terminal.
std::string quoted(std::string_view line) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out + "'";
}

}  // namespace

std::vector<bool> rinListFromBytes(const std::string& bytes, const std::string& path) {
  std::vector<bool> chosen(kRinCount, false);
  std::size_t lineNumber = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    ++lineNumber;
    std::string_view line = trimmed(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    // At most five digits reach stoul, so it cannot overflow; the range check below refuses what
    // is still too high. "007" is accepted as RIN 7, while "-7" is refused for its sign.
    bool digits = line.size() <= 5 && line.find_first_not_of("0123456789") == std::string_view::npos;
    unsigned long rin = digits ? std::stoul(std::string(line)) : 0;
    if (!digits || rin == 0 || rin >= kRinCount)
      throw SelectionUnreadable(path + " line " + std::to_string(lineNumber) + ": " + quoted(line.substr(0, 20)) +
                                " is not a RIN (1 to " + std::to_string(kLargestRin) + "): no RIN list");
    chosen[rin] = true;
  }
  return chosen;
}

std::vector<bool> focusFromBytes(const std::string& bytes, const std::string& path) {
  if (bytes.size() != kFocusFileLength)
    throw SelectionUnreadable(path + " holds " + std::to_string(bytes.size()) + " bytes, not the " +
                              std::to_string(kFocusFileLength) + " bytes of a focus file");
  std::vector<bool> chosen(kRinCount, false);
  for (std::size_t rin = 1; rin < kRinCount; ++rin) {
    // The lowest bit of a byte is its first RIN: RIN 10 is bit 2 of the byte at kFocusNameLength +
    // 1, since 10 / 8 is 1 and 10 % 8 is 2.
    auto byte = static_cast<unsigned char>(bytes[kFocusNameLength + rin / 8]);
    chosen[rin] = (byte >> (rin % 8)) & 1u;
  }
  return chosen;
}

std::vector<bool> readRinList(const std::string& path) {
  std::string bytes = readWhole(path, kLargestList);
  if (bytes.size() > kLargestList) throw SelectionUnreadable(path + " is too large for a RIN list");
  return rinListFromBytes(bytes, path);
}

std::vector<bool> readFocusFile(const std::string& path) {
  // A longer file comes back one byte over the limit and so fails the exact length check.
  return focusFromBytes(readWhole(path, kFocusFileLength), path);
}

}  // namespace trevol::gedcom_export
