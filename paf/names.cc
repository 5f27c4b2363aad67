#include "paf/names.h"

#include "core/numbers.h"

namespace trevol {
namespace {

bool isFiller(unsigned char ch) { return ch < 33 || ch > 127; }

}  // namespace

std::string readNameText(const PafFiles& paf, Link link) {
  // Link 0 names no text, whatever the header record holds: a name file
  // written by another program need not keep a number there.
  if (link == 0) return {};
  // A link past the last record names nothing: its zero bytes would
  // otherwise trim to a lone NUL character.
  if (recordOfLink(link) > paf.nameRecordCount()) return {};
  // The stored characters are looked at in place; only the trimmed text
  // is copied.
  NameRecord record = paf.name(link);
  std::string_view stored = record.storedText();
  // A stored text that reads as a positive number is the header's count
  // (link 0), not a name.
  if (numberValue(stored) > 0) return {};
  return trimNameText(stored);
}

std::string trimNameText(std::string_view text) {
  while (text.size() > 1 && isFiller(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

std::string foldNameCase(std::string_view text) {
  std::string folded(text);
  for (char& ch : folded) {
    auto code = static_cast<unsigned char>(ch);
    if (code > 'Z') ch = static_cast<char>(code - 32);
  }
  return folded;
}

}  // namespace trevol
