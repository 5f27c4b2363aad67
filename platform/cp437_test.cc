/*
 * Checks the byte-to-Unicode mapping at sampled bytes, the reverse lookup over the whole upper
 * half, and the UTF-8 encoder.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace trevol {
namespace {

TEST(Cp437Test, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x0D, U'♪'}, {0x1F, U'▼'}, {0x41, U'A'}, {0x7F, U'⌂'},      {0x80, U'Ç'},
      {0x8E, U'Ä'}, {0x99, U'Ö'}, {0x9E, U'₧'}, {0xA5, U'Ñ'}, {0xB0, U'░'}, {0xC5, U'┼'},      {0xDB, U'█'},
      {0xE0, U'α'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFB, U'√'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(c.unicode, cp437ToUnicode(c.byte)) << "byte " << int(c.byte);
}

TEST(Cp437Test, UpperHalfRoundTripsThroughUnicode) {
  for (unsigned byte = 128; byte < 256; ++byte) {
    // Passing for all 128 bytes also proves that no two of them share a character, since the
    // lookup gives back one byte for each.
    auto back = unicodeToCp437(cp437ToUnicode(static_cast<unsigned char>(byte)));
    ASSERT_TRUE(back.has_value()) << "byte " << byte;
    EXPECT_EQ(byte, *back);
  }
}

TEST(Cp437Test, CharactersWithoutAnUpperHalfByte) {
  for (char32_t ch : {U'€', U'☺', U'A', U'\u0100', U'😀'}) EXPECT_FALSE(unicodeToCp437(ch).has_value());
}

TEST(Cp437Test, Utf8Encoding) {
  std::string out;
  // One character for each UTF-8 length: A takes one byte, é two, ╔ three and the emoji four.
  for (char32_t ch : {U'A', U'é', U'╔', U'😀'}) appendUtf8(out, ch);
  EXPECT_EQ("A\xC3\xA9\xE2\x95\x94\xF0\x9F\x98\x80", out);
}

}  // namespace
}  // namespace trevol
