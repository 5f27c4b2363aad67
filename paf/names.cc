#include "paf/names.h"

#include "core/numbers.h"

namespace trevol {
namespace {

bool isFiller(unsigned char ch) { return ch < 33 || ch > 127; }

// The code page 437 small letters that have a capital in the code page,
// with that capital.
struct CapitalOf {
  unsigned char small;
  unsigned char capital;
};
constexpr CapitalOf kCodePageCapitals[] = {
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x87, 0x80},  // ç Ç
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
};

unsigned char displayCapital(unsigned char code) {
  if (code >= 'a' && code <= 'z') return static_cast<unsigned char>(code - ('a' - 'A'));
  for (const CapitalOf& letter : kCodePageCapitals) {
    if (letter.small == code) return letter.capital;
  }
  return code;
}

// A database received from someone else may hold control bytes in its
// texts; on a chart file or the printer they would act as commands (ESC
// sequences, line ends, form feeds), so they are shown as "?".
std::string withControlBytesShown(std::string text) {
  for (char& ch : text) {
    auto code = static_cast<unsigned char>(ch);
    if (code < 32 || code == 127) ch = '?';
  }
  return text;
}

}  // namespace

std::string readNameText(const PafFiles& paf, Link link) {
  // Link 0 names no text, whatever the header record holds: a name file
  // written by another program need not keep a number there. A link past
  // the last record names nothing either: its zero bytes would otherwise
  // trim to a lone NUL character.
  if (!linkInRange(link, paf.nameRecordCount())) return {};
  // The stored characters are looked at in place; only the trimmed text
  // is copied.
  NameRecord record = paf.name(link);
  std::string_view stored = record.storedText();
  // A text that is nothing but a positive number is a count like the
  // header's (link 0), not a name.
  std::string text = trimNameText(stored);
  if (showsAsNothing(text)) return {};
  return withControlBytesShown(text);
}

bool showsAsNothing(std::string_view trimmed) { return isNumberAlone(trimmed) && numberValue(trimmed) > 0; }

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

std::string displayNameCase(std::string_view text) {
  std::string shown(text);
  for (char& ch : shown) ch = static_cast<char>(displayCapital(static_cast<unsigned char>(ch)));
  return shown;
}

}  // namespace trevol
