/*
 * Checks the conversions mostly with tables of cases: input bytes, expected output and the number
 * of changes counted. Accented letters are written as escaped bytes, so the expectations do not
 * depend on an editor's encoding, while the Cyrillic and Greek names are plain UTF-8 text. The
 * tests share no state and can run in any order.
 */
#include "tools/import/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace trevol::gedcom {
namespace {

// Failures then show byte values instead of characters the terminal may not print. The buffer fits
// two digits, a blank and the final zero; the unsigned loop variable keeps 0x81 from being printed
// as a negative number.
std::string hexBytes(const std::string& bytes) {
  std::string out;
  char buffer[4];
  for (unsigned char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", c);
    out += buffer;
  }
  return out;
}

TEST(Charset, ConvertsToCodePage437) {
  struct Case {
    const char* name;
    Charset charset;
    std::string in;
    std::string out;
    int substitutions;
  };
  // Some literals are split because a hex escape takes in every hex digit after it: "\xE2"
  // followed directly by "e" would be one escape. The count is of substitutions, not of letters
  // with accents: in the ANSEL L with stroke case, the first letter and the accented z lose their
  // marks, which makes 2, while the accented o is byte 0xA2 and counts nothing.
  const Case cases[] = {
      {"plain ASCII", Charset::Ascii, "Smith, John", "Smith, John", 0},
      {"ANSEL umlaut before its letter", Charset::Ansel, "M\xE8uller", "M\x81ller", 0},
      {"ANSEL acute", Charset::Ansel,
       "Ren\xE2"
       "e",
       "Ren\x82", 0},
      {"ANSEL capital with grave", Charset::Ansel,
       "\xE1"
       "A",
       "A", 1},
      {"ANSEL cedilla", Charset::Ansel,
       "Fran\xF0"
       "cois",
       "Fran\x87ois", 0},
      {"ANSEL ring", Charset::Ansel,
       "\xEA"
       "Angstr\xE8om",
       "\x8F"
       "ngstr\x94m",
       0},
      {"ANSEL tilde", Charset::Ansel, "Pe\xE4na",
       "Pe\xA4"
       "a",
       0},
      {"ANSEL L with stroke", Charset::Ansel, "\xA1\xE2od\xE2z",
       "L\xA2"
       "dz",
       2},
      {"ANSEL O with stroke", Charset::Ansel, "S\xB2rensen", "Sorensen", 1},
      {"ANSEL ae and eszett", Charset::Ansel, "\xB5\xCF\xC7", "\x91\xE1\xE1", 0},
      {"ANSEL caron has no letter", Charset::Ansel,
       "\xE9"
       "Capek",
       "Capek", 1},
      {"ANSEL two diacritics", Charset::Ansel, "\xE5\xE8u", "\x81", 1},
      {"ANSEL diacritic at the end", Charset::Ansel, "ab\xE2", "ab", 1},
      {"ANSEL undefined byte", Charset::Ansel,
       "a\x80"
       "b",
       "a?b", 1},
      {"ANSEL pound and degree", Charset::Ansel, "\xB9\xC0", "\x9C\xF8", 0},
      {"UTF-8 precomposed", Charset::Utf8, "M\xC3\xBCller", "M\x81ller", 0},
      {"UTF-8 combining acute", Charset::Utf8, "Rene\xCC\x81", "Ren\x82", 0},
      {"UTF-8 L with stroke", Charset::Utf8,
       "\xC5\x81"
       "od\xC5\xBA",
       "Lodz", 2},
      {"ANSEL macron and diaeresis", Charset::Ansel, "\xE8\xE5u", "\x81", 1},
      {"UTF-8 quotation marks", Charset::Utf8, "\xE2\x80\x9Cx\xE2\x80\x9D", "\"x\"", 2},
      {"UTF-8 without a plain letter", Charset::Utf8, "\xE4\xB8\xAD", "?", 1},
      {"UTF-8 four-byte character", Charset::Utf8, "\xF0\x9F\x98\x80", "?", 1},
      {"UTF-8 invalid byte read as 1252", Charset::Utf8, "M\xFCller", "M\x81ller", 0},
      {"UTF-8 u with diaeresis and macron", Charset::Utf8, "\xC7\x96", "\x81", 1},
      {"UTF-8 Greek, though the code page has the letter", Charset::Utf8, "\xCE\xB1", "a", 0},
      {"ANSI e acute", Charset::Ansi, "Jos\xE9", "Jos\x82", 0},
      {"ANSI OE ligature", Charset::Ansi,
       "\x8C"
       "uvre",
       "OEuvre", 1},
      {"ANSI euro", Charset::Ansi, "\x80", "E", 1},
      {"ANSI undefined byte", Charset::Ansi, "\x81", "?", 1},
      {"ASCII high byte read as 1252", Charset::Ascii, "\xF1", "\xA4", 0},
      {"IBM PC unchanged", Charset::Ibmpc, "\x81\x82\xE1", "\x81\x82\xE1", 0},
      {"tab to blank, controls dropped", Charset::Ascii,
       "a\tb\x01"
       "c\x7F",
       "a bc", 0},
      {"no-break space to blank", Charset::Utf8,
       "a\xC2\xA0"
       "b",
       "a b", 0},
  };
  for (const Case& c : cases) {
    Cp437Text text = toCp437(c.in, c.charset);
    EXPECT_EQ(hexBytes(text.bytes), hexBytes(c.out)) << c.name;
    // The counts are checked apart from the bytes, since a wrong count can go with right output:
    // an accented letter reduced to its plain form must be reported even though the result looks
    // clean.
    EXPECT_EQ(text.substitutions, c.substitutions) << c.name;
  }
}

// Names in Cyrillic and Greek letters by ICAO Doc 9303 and ELOT 743, in
// the case of the letters written.
TEST(Charset, WritesCyrillicAndGreekInLatinLetters) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Several pairs show that neighbours matter. The same first letter gives "Zh" before small
  // letters and "ZH" before capitals, and the same Greek letter pair gives "Ev" in one name and
  // "Ef" in another. In "Solovev" one letter leaves nothing behind, and the last name has a
  // separate accent mark that must vanish.
  const Case cases[] = {
      {"Иван Петров", "Ivan Petrov"},
      {"Жуков", "Zhukov"},
      {"ЖУКОВ", "ZHUKOV"},
      {"Щербаков", "Shcherbakov"},
      {"Юлия", "Iuliia"},
      {"Соловьёв", "Solovev"},
      {"Ґрінченко", "Grinchenko"},
      {"Јован Ђурић", "Jovan Duric"},
      {"Σωκράτης", "Sokratis"},
      {"Ευάγγελος", "Evangelos"},
      {"Ευθύμιος", "Efthymios"},
      {"ΠΑΥΛΟΣ", "PAVLOS"},
      {"Κωνσταντίνου", "Konstantinou"},
      {"Χρήστος", "Christos"},
      {"ΧΡΗΣΤΟΣ", "CHRISTOS"},
      {"Πρωτεϊνός", "Proteinos"},
      {"Ма́ша", "Masha"},
  };
  for (const Case& c : cases) {
    Cp437Text text = toCp437(c.in, Charset::Utf8);
    EXPECT_EQ(text.bytes, c.out) << c.in;
    // The exact number is left open, as one step may take in several letters; that it is not zero
    // shows that the Latin text came from transliteration.
    EXPECT_GT(text.transliterations, 0) << c.in;
    // Transliterated letters must not be counted as lost ones too.
    EXPECT_EQ(text.substitutions, 0) << c.in;
  }
  Cp437Text chinese = toCp437("王", Charset::Utf8);
  EXPECT_EQ(chinese.bytes, "?") << "a script without a scheme stays as before";
  EXPECT_EQ(chinese.transliterations, 0);
}

// What is echoed from a file reaches the terminal as UTF-8, and nothing of
// it acts on the terminal.
TEST(Charset, EchoedTextIsUtf8WithControlBytesShown) {
  EXPECT_EQ(cp437AsUtf8("Jos\x82"), "Jos\u00E9");
  EXPECT_EQ(cp437AsUtf8("Hl\x94"
                        "dvir"),
            "Hl\u00F6dvir");
  // The escape and bell characters become visible text, while the printable rest of the sequence
  // stays as it is.
  EXPECT_EQ(bytesAsUtf8("@I\x1B]0;TITLE\x07@"), "@I\\x1b]0;TITLE\\x07@");
  // 0x82 cannot start a UTF-8 sequence, so it is shown as hex, unlike the valid pair in the next
  // check.
  EXPECT_EQ(bytesAsUtf8("@I\x7F\x82@"), "@I\\x7f\\x82@");
  EXPECT_EQ(bytesAsUtf8("@\xC3\xA9@"), "@\u00E9@");
  // Just the control character is escaped; the Cyrillic letter is echoed in UTF-8 and not
  // transliterated.
  EXPECT_EQ(charactersAsUtf8(U"a\x1B\u0416"), "a\\x1b\u0416");
}

TEST(Charset, KnowsTheHeaderNames) {
  struct Case {
    const char* name;
    std::optional<Charset> charset;
  };
  // Case, hyphens and blanks make no difference, so "ansel" and "IBM PC" are found, while a name
  // outside the table gives nothing rather than a default.
  const Case cases[] = {
      {"ANSEL", Charset::Ansel},  {"ansel", Charset::Ansel},   {"ASCII", Charset::Ascii}, {"UTF-8", Charset::Utf8},
      {"UTF8", Charset::Utf8},    {"UNICODE", Charset::Utf8},  {"ANSI", Charset::Ansi},   {"IBMPC", Charset::Ibmpc},
      {"IBM PC", Charset::Ibmpc}, {"MACINTOSH", std::nullopt}, {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(charsetNamed(c.name), c.charset) << c.name;
}

TEST(Charset, PlainsAnAccentedLastLetterSoThatReadersKeepIt) {
  struct Case {
    std::string text;
    std::string plain;
    // The flag has to agree with the text: it is true exactly in the rows where the two strings
    // differ.
    bool replaced;
  } cases[] = {
      {"Ren\x82", "Rene", true},
      {"Jos\x82   ", "Jose   ", true},
      {"Qu\x82"
       "bec",
       "Qu\x82"
       "bec",
       false},
      {"Smith", "Smith", false},
      {"M\x81", "Mu", true},
      {"Stra\xE1", "Stra\xE1", false},  // sharp s has no one-letter form
      {"", "", false},
      {"   ", "   ", false},
  };
  for (Case c : cases) {
    // plainLastLetter changes its argument, so it gets a copy and the message can still show the
    // input.
    std::string text = c.text;
    EXPECT_EQ(plainLastLetter(text), c.replaced) << c.text;
    EXPECT_EQ(text, c.plain);
  }
}

TEST(Charset, TellsUtf8FromOtherBytes) {
  EXPECT_TRUE(isUtf8BeyondAscii("M\xC3\xBCller"));
  EXPECT_FALSE(isUtf8BeyondAscii("Muller"));
  // 0xE8 announces three bytes, but "u" is no continuation byte; this is how an ANSEL name is told
  // from UTF-8.
  EXPECT_FALSE(isUtf8BeyondAscii("M\xE8uller"));
  // The lead byte asks for a second byte that is past the end of the text.
  EXPECT_FALSE(isUtf8BeyondAscii("\xC3"));
  EXPECT_FALSE(isUtf8BeyondAscii("\xC0\x80")) << "an overlong form is not UTF-8";
  EXPECT_FALSE(isUtf8BeyondAscii("\xED\xA0\x80")) << "a surrogate is not UTF-8";
}

}  // namespace
}  // namespace trevol::gedcom
