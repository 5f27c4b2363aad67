#include "tools/import/gedcom_transliteration.h"

#include <array>
#include <cctype>

namespace trevol::gedcom {
namespace {

// ICAO Doc 9303, in capitals: U+0400 to U+042F; the small letters U+0430 to
// U+045F are the same letters. The soft sign is left out.
constexpr std::array<std::string_view, 48> kCyrillic = {
    "E", "E", "D", "G", "IE", "DZ", "I",  "I",  "J",  "LJ",   "NJ", "C", "K", "I", "U",  "DZ",  // 0400-040F
    "A", "B", "V", "G", "D",  "E",  "ZH", "Z",  "I",  "I",    "K",  "L", "M", "N", "O",  "P",   // 0410-041F
    "R", "S", "T", "U", "F",  "KH", "TS", "CH", "SH", "SHCH", "IE", "Y", "",  "E", "IU", "IA",  // 0420-042F
};

// ELOT 743 for the capitals U+0391 to U+03A9 (U+03A2 is no letter).
constexpr std::array<std::string_view, 25> kGreek = {
    "A", "V", "G", "D", "E", "Z", "I", "TH", "I", "K",  "L",  "M", "N",
    "X", "O", "P", "R", "",  "S", "T", "Y",  "F", "CH", "PS", "O",
};

struct Letter {
  char32_t capital = 0;  // the Greek or Cyrillic capital, 0 for neither
  bool small = false;
  bool dialytika = false;  // a Greek vowel sounded on its own
};

// The Greek letters with tonos or dialytika and their capitals.
Letter greekAccented(char32_t c) {
  switch (c) {
    case 0x0386: return {0x0391, false, false};
    case 0x0388: return {0x0395, false, false};
    case 0x0389: return {0x0397, false, false};
    case 0x038A: return {0x0399, false, false};
    case 0x038C: return {0x039F, false, false};
    case 0x038E: return {0x03A5, false, false};
    case 0x038F: return {0x03A9, false, false};
    case 0x0390: return {0x0399, true, true};
    case 0x03AA: return {0x0399, false, true};
    case 0x03AB: return {0x03A5, false, true};
    case 0x03AC: return {0x0391, true, false};
    case 0x03AD: return {0x0395, true, false};
    case 0x03AE: return {0x0397, true, false};
    case 0x03AF: return {0x0399, true, false};
    case 0x03B0: return {0x03A5, true, true};
    case 0x03C2: return {0x03A3, true, false};
    case 0x03CA: return {0x0399, true, true};
    case 0x03CB: return {0x03A5, true, true};
    case 0x03CC: return {0x039F, true, false};
    case 0x03CD: return {0x03A5, true, false};
    case 0x03CE: return {0x03A9, true, false};
    default: return {};
  }
}

Letter letterAt(std::u32string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  char32_t c = text[at];
  if (c >= 0x0400 && c <= 0x042F) return {c, false, false};
  if (c >= 0x0430 && c <= 0x044F) return {c - 0x20, true, false};
  if (c >= 0x0450 && c <= 0x045F) return {c - 0x50, true, false};
  if (c == 0x0490 || c == 0x0491) return {0x0413, c == 0x0491, false};  // Ґ as Г
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return {c, false, false};
  if (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) return {c - 0x20, true, false};
  return greekAccented(c);
}

bool isGreek(char32_t capital) { return capital >= 0x0391 && capital <= 0x03A9; }

std::string_view latinOf(char32_t capital) {
  return isGreek(capital) ? kGreek[capital - 0x0391] : kCyrillic[capital - 0x0400];
}

// Greek consonants before which "υ" of "αυ", "ευ", "ηυ" sounds as "f".
bool isVoiceless(char32_t capital) {
  switch (capital) {
    case 0x0398:
    case 0x039A:
    case 0x039E:
    case 0x03A0:
    case 0x03A3:
    case 0x03A4:
    case 0x03A6:
    case 0x03A7:
    case 0x03A8: return true;
    default: return false;
  }
}

// The Greek letters read as one with the letter after them, or nothing.
std::optional<Transliteration> greekPair(std::u32string_view text, std::size_t at, Letter first) {
  Letter second = letterAt(text, at + 1);
  bool upsilon = second.capital == 0x03A5 && !second.dialytika;
  if (first.capital == 0x039F && upsilon) return Transliteration{"OU", 2};
  if ((first.capital == 0x0391 || first.capital == 0x0395 || first.capital == 0x0397) && upsilon) {
    Letter after = letterAt(text, at + 2);
    bool f = after.capital == 0 || isVoiceless(after.capital);
    return Transliteration{std::string(latinOf(first.capital)) + (f ? "F" : "V"), 2};
  }
  // Gamma before gamma, xi or chi is nasal.
  if (first.capital == 0x0393 && (second.capital == 0x0393 || second.capital == 0x039E || second.capital == 0x03A7))
    return Transliteration{"N", 1};
  return std::nullopt;
}

// Capitals as capitals: a whole word in capitals keeps "ZH" in capitals,
// a capital letter before small ones becomes "Zh".
std::string inCase(std::string latin, Letter letter, std::u32string_view text, std::size_t next) {
  for (std::size_t i = letter.small ? 0 : 1; i < latin.size(); ++i)
    latin[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(latin[i])));
  if (letter.small || latin.size() < 2) return latin;
  Letter following = letterAt(text, next);
  if (following.capital != 0 && !following.small) {
    for (char& c : latin) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return latin;
}

}  // namespace

std::optional<Transliteration> transliterate(std::u32string_view text, std::size_t at) {
  Letter letter = letterAt(text, at);
  if (letter.capital == 0) return std::nullopt;
  Transliteration result{std::string(latinOf(letter.capital)), 1};
  if (isGreek(letter.capital)) {
    if (auto pair = greekPair(text, at, letter)) result = *pair;
  }
  result.latin = inCase(std::move(result.latin), letter, text, at + result.length);
  return result;
}

}  // namespace trevol::gedcom
