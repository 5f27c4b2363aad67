#pragma once
// The people a chart saved, read back: a RIN list (one RIN a line, as the
// charts write them) or a focus file (a 41-byte name and a bitmap of the
// RINs 0 to 65535).

#include <stdexcept>
#include <string>
#include <vector>

#include "lists/rin_lists.h"
#include "paf/records.h"

namespace trevol::gedcom_export {

// The file is no RIN list or focus file; the message names the file and
// what is wrong.
class SelectionUnreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// By RIN, kRinCount entries; RIN 0 is never chosen.
std::vector<bool> readRinList(const std::string& path);
std::vector<bool> readFocusFile(const std::string& path);

// The same from the bytes of the file, named `path` in messages.
std::vector<bool> rinListFromBytes(const std::string& bytes, const std::string& path);
std::vector<bool> focusFromBytes(const std::string& bytes, const std::string& path);

}  // namespace trevol::gedcom_export
