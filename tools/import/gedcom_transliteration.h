#pragma once
// Cyrillic and Greek letters in Latin letters, for the code page 437 texts
// of the PAF name file, which has neither script. Cyrillic follows ICAO
// Doc 9303 (the scheme of machine-readable passports, plain Latin letters
// only); Greek follows ELOT 743 (ISO 843), whose transcription reads
// "ου" as "ou" and "αυ", "ευ", "ηυ" as "av", "ev", "iv" ("af", "ef", "if"
// before a voiceless consonant or at the end of a word).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace trevol::gedcom {

struct Transliteration {
  std::string latin;       // the Latin letters, in the case of the letter
  std::size_t length = 1;  // the characters of the text they stand for
};

// Whether the character is in the Greek or Cyrillic blocks: a quick test
// before the one below, for the common text that has neither.
inline bool mayTransliterate(char32_t c) { return c >= 0x0386 && c < 0x0500; }

// The Latin letters of the Cyrillic or Greek letter at text[at] (and of the
// letter after it where the two are read together), or nothing for a
// character of another script.
std::optional<Transliteration> transliterate(std::u32string_view text, std::size_t at);

}  // namespace trevol::gedcom
