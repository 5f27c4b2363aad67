/*
 * Reads text bytes in one of several character sets into Unicode, and writes Unicode as code page
 * 437 or as text fit for a terminal. Decoding puts combining marks after their letter whatever the
 * source order, and encodeCp437 relies on that. Encoding tries transliteration first, then joins
 * marks to letters, then falls back step by step to plainer forms, counting what it had to change.
 * The lookup maps are built on first use and not changed afterwards.
 */
#include "tools/import/charset.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "platform/cp437.h"
#include "tools/import/gedcom_transliteration.h"
#include "tools/import/unicode_tables.h"

namespace trevol::gedcom {
namespace {

// Code page 437 has no such character and plainForms() no entry for it, so an undefined byte ends
// as "?" and counts as one substitution.
constexpr char32_t kReplacement = 0xFFFD;

// ANSEL characters 0xA1 to 0xCF (0: undefined), GEDCOM's additions
// included (0xBE, 0xBF, 0xCD to 0xCF).
constexpr std::array<char32_t, 0xD0 - 0xA1> kAnselSpacing = {
    0x0141, 0x00D8, 0x0110, 0x00DE, 0x00C6, 0x0152, 0x02B9, 0x00B7,  // A1-A8
    0x266D, 0x00AE, 0x00B1, 0x01A0, 0x01AF, 0x02BC, 0x0000,          // A9-AF
    0x02BB, 0x0142, 0x00F8, 0x0111, 0x00FE, 0x00E6, 0x0153, 0x02BA,  // B0-B7
    0x0131, 0x00A3, 0x00F0, 0x0000, 0x01A1, 0x01B0, 0x25A1, 0x25A0,  // B8-BF
    0x00B0, 0x2113, 0x2117, 0x00A9, 0x266F, 0x00BF, 0x00A1, 0x00DF,  // C0-C7
    0x20AC, 0x0000, 0x0000, 0x0000, 0x0000, 0x0065, 0x006F, 0x00DF,  // C8-CF
};

// ANSEL combining diacritics 0xE0 to 0xFE, written before their letter.
constexpr std::array<char32_t, 0xFF - 0xE0> kAnselCombining = {
    0x0309, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0306, 0x0307,  // E0-E7
    0x0308, 0x030C, 0x030A, 0xFE20, 0xFE21, 0x0315, 0x030B, 0x0310,  // E8-EF
    0x0327, 0x0328, 0x0323, 0x0324, 0x0325, 0x0333, 0x0332, 0x0326,  // F0-F7
    0x031C, 0x032E, 0xFE22, 0xFE23, 0x0000, 0x0000, 0x0313,          // F8-FE
};

// Letters and signs without a decomposition, and their plain forms.
const std::unordered_map<char32_t, std::string_view>& plainForms() {
  // A form may be several characters long, such as "3/4", but still counts as one substitution.
  // The views point at literals, so they stay valid for as long as the program runs.
  static const std::unordered_map<char32_t, std::string_view> forms = {
      {0x00D0, "D"},   {0x00F0, "d"},   {0x00D8, "O"},  {0x00F8, "o"},   {0x00DE, "Th"},  {0x00FE, "th"},
      {0x00D7, "x"},   {0x0110, "D"},   {0x0111, "d"},  {0x0126, "H"},   {0x0127, "h"},   {0x0131, "i"},
      {0x0132, "IJ"},  {0x0133, "ij"},  {0x0138, "k"},  {0x013F, "L"},   {0x0140, "l"},   {0x0141, "L"},
      {0x0142, "l"},   {0x014A, "N"},   {0x014B, "n"},  {0x0152, "OE"},  {0x0153, "oe"},  {0x0166, "T"},
      {0x0167, "t"},   {0x017F, "s"},   {0x0180, "b"},  {0x0181, "B"},   {0x0187, "C"},   {0x0188, "c"},
      {0x0189, "D"},   {0x018A, "D"},   {0x0191, "F"},  {0x0197, "I"},   {0x0198, "K"},   {0x0199, "k"},
      {0x019A, "l"},   {0x019D, "N"},   {0x019E, "n"},  {0x01A4, "P"},   {0x01A5, "p"},   {0x01AB, "t"},
      {0x01AC, "T"},   {0x01AD, "t"},   {0x01AE, "T"},  {0x01B3, "Y"},   {0x01B4, "y"},   {0x01B5, "Z"},
      {0x01B6, "z"},   {0x01E4, "G"},   {0x01E5, "g"},  {0x0237, "j"},   {0x02B9, "'"},   {0x02BA, "\""},
      {0x02BB, "'"},   {0x02BC, "'"},   {0x2018, "'"},  {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},
      {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""}, {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},
      {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},  {0x2026, "..."}, {0x2039, "<"},   {0x203A, ">"},
      {0x00A9, "(C)"}, {0x00AE, "(R)"}, {0x2122, "TM"}, {0x2113, "l"},   {0x2022, "*"},   {0x00B4, "'"},
      {0x0060, "`"},   {0x02C6, "^"},   {0x02DC, "~"},  {0x00A8, "\""},  {0x00B8, ","},   {0x00AF, "-"},
      {0x00A6, "|"},   {0x00A7, "S"},   {0x00B9, "1"},  {0x00B3, "3"},   {0x00BE, "3/4"}, {0x20AC, "E"},
  };
  return forms;
}

// The reverse of kCp437Upper: index 1 holds U+00FC, so that character maps to byte 128 + 1 = 0x81.
const std::unordered_map<char32_t, unsigned char>& cp437Codes() {
  static const std::unordered_map<char32_t, unsigned char> codes = [] {
    std::unordered_map<char32_t, unsigned char> map;
    for (std::size_t i = 0; i < kCp437Upper.size(); ++i)
      map.emplace(kCp437Upper[i], static_cast<unsigned char>(128 + i));
    return map;
  }();
  return codes;
}

// The base fills the upper 32 bits and the mark the lower ones, so no two pairs share a key: "u"
// with U+0308 gives 0x0000007500000308.
std::uint64_t pairKey(char32_t base, char32_t mark) { return static_cast<std::uint64_t>(base) << 32 | mark; }

const std::unordered_map<std::uint64_t, char32_t>& compositions() {
  static const std::unordered_map<std::uint64_t, char32_t> map = [] {
    std::unordered_map<std::uint64_t, char32_t> result;
    for (const auto& d : kLatinDecompositions) result.emplace(pairKey(d.base, d.mark), d.letter);
    return result;
  }();
  return map;
}

char32_t composed(char32_t base, char32_t mark) {
  auto it = compositions().find(pairKey(base, mark));
  return it == compositions().end() ? 0 : it->second;
}

// The binary search needs kLatinDecompositions sorted by letter. It takes off one mark at a time:
// U+01D6 gives U+00FC, and a second call gives "u". 0 means that nothing can be taken off.
char32_t decompositionBase(char32_t letter) {
  auto it = std::lower_bound(kLatinDecompositions.begin(), kLatinDecompositions.end(), letter,
                             [](const Decomposition& d, char32_t c) { return d.letter < c; });
  return it != kLatinDecompositions.end() && it->letter == letter ? it->base : 0;
}

// The second range covers the half marks U+FE20 to U+FE23 that kAnselCombining yields; without it
// they would be treated as characters of their own and come out as "?".
bool isCombining(char32_t c) { return (c >= 0x0300 && c <= 0x036F) || (c >= 0xFE20 && c <= 0xFE2F); }

// Bytes from 0xA0 up have the same number in Unicode, so the table is needed just for 0x80 to
// 0x9F.
char32_t windows1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) {
    char32_t c = kWindows1252Controls[byte - 0x80];
    return c == 0 ? kReplacement : c;
  }
  return byte;
}

char32_t anselSpacing(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xA1 && byte <= 0xCF) {
    char32_t c = kAnselSpacing[byte - 0xA1];
    return c == 0 ? kReplacement : c;
  }
  return kReplacement;
}

// 0 also comes back for 0xFC and 0xFD, which have no mark in the table; decodeAnsel then passes
// them to anselSpacing, which makes them U+FFFD.
char32_t anselCombining(unsigned char byte) { return byte >= 0xE0 && byte <= 0xFE ? kAnselCombining[byte - 0xE0] : 0; }

std::u32string decodeAnsel(std::string_view bytes) {
  std::u32string out;
  std::u32string marks;
  for (char ch : bytes) {
    auto byte = static_cast<unsigned char>(ch);
    // Marks wait here until their letter has been written and then follow it in the order they
    // came: E5 E8 "u" becomes "u", U+0304, U+0308.
    if (char32_t mark = anselCombining(byte); mark != 0) {
      marks += mark;
      continue;
    }
    out += anselSpacing(byte);
    out += marks;
    marks.clear();
  }
  // Marks with no letter after them are kept at the end, where encodeCp437 takes them together
  // with the last character.
  out += marks;
  return out;
}

// The length of the UTF-8 sequence at `i` and its character, or 0 when
// the bytes there are not a valid sequence.
std::pair<std::size_t, char32_t> utf8Sequence(std::string_view bytes, std::size_t i) {
  auto lead = static_cast<unsigned char>(bytes[i]);
  // Bytes 0x80 to 0xC1 cannot start a sequence and give 0. A lead of 0xF5 or more falls into the
  // 3-byte case here, so the next line has to turn it away by itself.
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (lead >= 0xF5 || length == 0 || i + length > bytes.size()) return {0, 0};
  // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For C3
  // BC, C3 leaves 3, and 3 << 6 | 0x3C is U+00FC.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) return {0, 0};
    c = c << 6 | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Characters written with more bytes than they need are refused, as are surrogates: E0 80 80
  // passes the checks above but gives 0, which is below 0x800.
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {length, c};
}

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string out;
  for (std::size_t i = 0; i < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out += byte;
      ++i;
      continue;
    }
    auto [length, c] = utf8Sequence(bytes, i);
    if (length == 0) {
      out += windows1252(byte);
      // A single byte is stepped over, not the length its lead promised, so the bytes behind it
      // are tried afresh and a good sequence there is not lost.
      ++i;
      continue;
    }
    out += c;
    i += length;
  }
  return out;
}

template <typename Map>
std::u32string decodeByteWise(std::string_view bytes, Map map) {
  std::u32string out;
  out.reserve(bytes.size());
  for (char ch : bytes) out += map(static_cast<unsigned char>(ch));
  return out;
}

// Blanks, hyphens and underscores are dropped, so "utf-8" and "UTF 8" both give "UTF8". The names
// in charsetNamed must be written in this reduced form to be found.
std::string upperAscii(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' && c != '-' && c != '_') out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return out;
}

bool inCodePage(char32_t c) { return c < 127 || cp437Codes().contains(c); }

// The letter with as many of the diacritics put on as there are accented
// letters for, those that give a letter of the code page first; the marks
// left over stay in `marks`.
char32_t withDiacritics(char32_t letter, std::u32string& marks) {
  while (true) {
    // marks.size() stands for "none found". The first mark that can be joined is kept as a
    // fallback, and one whose result is in the code page replaces it and ends the search.
    std::size_t chosen = marks.size();
    for (std::size_t k = 0; k < marks.size(); ++k) {
      char32_t accented = composed(letter, marks[k]);
      if (accented == 0) continue;
      if (chosen == marks.size()) chosen = k;
      if (inCodePage(accented)) {
        chosen = k;
        break;
      }
    }
    if (chosen == marks.size()) return letter;
    // Each round uses up one mark, so the loop ends. For "u" with U+0304 and U+0308, the first
    // round picks U+0308, as U+00FC is in the code page, and the second joins U+0304 to make
    // U+01D6. appendCp437 later goes back from there to U+00FC.
    letter = composed(letter, marks[chosen]);
    marks.erase(chosen, 1);
  }
}

// Appends the code page 437 form of one character; returns whether it had
// to be substituted.
bool appendCp437(char32_t c, std::string& out) {
  if (c == '\t' || c == 0xA0) {
    out += ' ';
    return false;
  }
  // Dropping a control character is not reported as a substitution.
  if (c < 32 || c == 127) return false;
  if (c < 127) {
    out += static_cast<char>(c);
    return false;
  }
  // Starts with the character itself and takes off one mark in each round, so the most accented
  // form that can be written wins. U+01D6 stops at U+00FC, byte 0x81, and does not go down to "u".
  for (char32_t form = c; form != 0; form = decompositionBase(form)) {
    if (form < 127) {
      out += static_cast<char>(form);
      // The character itself is no substitution; a form reached by taking off marks is.
      return form != c;
    }
    if (auto it = cp437Codes().find(form); it != cp437Codes().end()) {
      out += static_cast<char>(it->second);
      return form != c;
    }
    if (auto it = plainForms().find(form); it != plainForms().end()) {
      out += it->second;
      return true;
    }
  }
  out += '?';
  return true;
}

}  // namespace

bool plainLastLetter(std::string& cp437Text) {
  // Names may be padded with blanks, so the last letter is looked for before them and the padding
  // stays.
  std::size_t end = cp437Text.find_last_not_of(' ');
  if (end == std::string::npos) return false;
  unsigned char last = static_cast<unsigned char>(cp437Text[end]);
  if (last <= 127) return false;
  // plainForms() is not asked, as its forms can be longer than one character; here one byte
  // replaces one byte and the length never changes. A letter that does not lead down to ASCII,
  // such as 0xE1, is left as it is.
  for (char32_t form = cp437ToUnicode(last); form != 0; form = decompositionBase(form)) {
    if (form < 127) {
      cp437Text[end] = static_cast<char>(form);
      return true;
    }
  }
  return false;
}

std::optional<Charset> charsetNamed(std::string_view name) {
  static const std::pair<std::string_view, Charset> kNames[] = {
      {"ANSEL", Charset::Ansel},  {"ASCII", Charset::Ascii}, {"UTF8", Charset::Utf8},
      {"UNICODE", Charset::Utf8}, {"ANSI", Charset::Ansi},   {"WINDOWS1252", Charset::Ansi},
      {"CP1252", Charset::Ansi},  {"LATIN1", Charset::Ansi}, {"ISO88591", Charset::Ansi},
      {"IBMPC", Charset::Ibmpc},  {"CP437", Charset::Ibmpc},
  };
  std::string key = upperAscii(name);
  for (const auto& [known, charset] : kNames) {
    if (key == known) return charset;
  }
  return std::nullopt;
}

bool isUtf8BeyondAscii(std::string_view bytes) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = utf8Sequence(bytes, i).first;
    // One bad sequence decides for the whole text, even after good ones; plain ASCII gives false
    // as well, as it shows nothing about the encoding.
    if (length == 0) return false;
    beyondAscii = true;
    i += length;
  }
  return beyondAscii;
}

std::u32string decodeCharacters(std::string_view bytes, Charset charset) {
  switch (charset) {
    case Charset::Ansel: return decodeAnsel(bytes);
    case Charset::Utf8: return decodeUtf8(bytes);
    case Charset::Ascii:
    case Charset::Ansi: return decodeByteWise(bytes, windows1252);
    case Charset::Ibmpc:
      return decodeByteWise(bytes, [](unsigned char b) -> char32_t { return b < 0x80 ? b : kCp437Upper[b - 0x80]; });
  }
  return {};
}

Cp437Text encodeCp437(std::u32string_view text) {
  Cp437Text result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // This comes before the code page lookup, so a Greek letter that code page 437 has, such as
    // U+03B1, still becomes "a" like its neighbours. The whole text and the position are passed,
    // because the result can depend on the letters around.
    if (auto latin = mayTransliterate(text[i]) ? transliterate(text, i) : std::nullopt) {
      result.bytes += latin->latin;
      ++result.transliterations;
      // Accents written as marks after the letter go with it.
      for (i += latin->length - 1; i + 1 < text.size() && isCombining(text[i + 1]);) ++i;
      continue;
    }
    char32_t base = text[i];
    std::u32string marks;
    for (; i + 1 < text.size() && isCombining(text[i + 1]); ++i) marks += text[i + 1];
    char32_t letter = withDiacritics(base, marks);
    // Each mark that could not be joined counts as one, and the letter may add one more below.
    result.substitutions += static_cast<int>(marks.size());
    // This happens only when the text begins with a mark, since later ones are taken up with the
    // character before them. It is counted and leaves no byte.
    if (isCombining(letter)) {
      ++result.substitutions;
      continue;
    }
    if (appendCp437(letter, result.bytes)) ++result.substitutions;
  }
  return result;
}

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

void appendShown(std::string& out, char32_t c) {
  // Both ranges fit in a byte, so the cast loses nothing; 0x1B is shown as "\x1b".
  if (c < 32 || c == 127) return appendEscaped(out, static_cast<unsigned char>(c));
  appendUtf8(out, c);
}

}  // namespace

std::string cp437AsUtf8(std::string_view cp437Text) {
  std::string out;
  out.reserve(cp437Text.size());
  for (char c : cp437Text) appendShown(out, cp437ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string charactersAsUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) appendShown(out, c);
  return out;
}

std::string bytesAsUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    // ASCII bytes are handled here because utf8Sequence returns length 0 for them, and they would
    // otherwise all be shown as hex escapes.
    auto [length, c] = static_cast<unsigned char>(bytes[i]) < 0x80
                           ? std::pair<std::size_t, char32_t>{1, static_cast<unsigned char>(bytes[i])}
                           : utf8Sequence(bytes, i);
    if (length == 0) {
      appendEscaped(out, static_cast<unsigned char>(bytes[i++]));
      continue;
    }
    appendShown(out, c);
    i += length;
  }
  return out;
}

}  // namespace trevol::gedcom
