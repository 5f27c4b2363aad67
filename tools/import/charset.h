#pragma once
// The character sets of GEDCOM files and their conversion to the code
// page 437 bytes that the PAF name file holds.

#include <optional>
#include <string>
#include <string_view>

namespace trevol::gedcom {

// How the bytes of a line are read. UTF-16 files are turned into UTF-8 as
// they are read (gedcom_reader.h), so their lines are UTF-8 here.
enum class Charset {
  Ansel,  // ANSEL with the GEDCOM additions; diacritics precede their letter
  Ascii,  // bytes above 127 are taken as Windows 1252, as most such files mean
  Utf8,   // invalid sequences are taken byte by byte as Windows 1252
  Ansi,   // Windows 1252
  Ibmpc,  // code page 437 itself
};

// The character set named by the header's CHAR value, or nothing for a
// name the import does not know.
std::optional<Charset> charsetNamed(std::string_view name);

// Whether the bytes are valid UTF-8 with at least one character beyond
// ASCII: how a file without a declared character set is read.
bool isUtf8BeyondAscii(std::string_view bytes);

// The Unicode characters of the bytes; an undefined byte becomes U+FFFD.
std::u32string decodeCharacters(std::string_view bytes, Charset charset);

struct Cp437Text {
  std::string bytes;
  // Characters that code page 437 does not have and that became their
  // closest plain letter, "?" or nothing (a diacritic left alone).
  int substitutions = 0;
  // Cyrillic and Greek letters written in Latin letters
  // (gedcom_transliteration.h).
  int transliterations = 0;
};

// Code page 437 bytes of the text: a letter followed by combining
// diacritics becomes the accented letter where the code page has it, else
// the plain letter; Cyrillic and Greek letters become Latin letters; other
// missing characters become "?". Tabs become blanks, other control
// characters are dropped.
Cp437Text encodeCp437(std::u32string_view text);

// The text with an accented last letter replaced by its plain letter
// ("Ren\x82" becomes "Rene"). PAF readers take a stored text's trailing
// characters above code 127 for filler and drop them, so a name that ends
// in an accented letter would otherwise lose that letter on every chart.
// Returns whether it replaced a letter.
bool plainLastLetter(std::string& cp437Text);

// Texts of the file as the terminal shows them, in UTF-8: a code page 437
// text, a text as decoded, and bytes of unknown encoding (record ids),
// whose bytes that are no UTF-8 are shown as "\xNN". In each, control
// characters (below 32, and 127) are shown as "\xNN", so that nothing
// echoed from a file can act on the terminal.
std::string cp437AsUtf8(std::string_view cp437Text);
std::string charactersAsUtf8(std::u32string_view text);
std::string bytesAsUtf8(std::string_view bytes);

inline Cp437Text toCp437(std::string_view bytes, Charset charset) {
  return encodeCp437(decodeCharacters(bytes, charset));
}

}  // namespace trevol::gedcom
