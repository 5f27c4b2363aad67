/*
 * Feeds terminal bytes to a KeyDecoder and checks the keys that come out. Most tests are tables:
 * expectDecoded sends the bursts of each row through decode and compares the result with the
 * expected keys after describe has turned both into text. The split into bursts matters as much as
 * the bytes, since the same bytes can give different keys when a wait falls between them. The last
 * three tests work outside the tables, on typed bytes, on screenTextOfTyped and on a decoder fed
 * by hand.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevol {
namespace {

namespace ek = extended_key;

Key ch(unsigned char c) { return Key::character(c); }
Key ext(unsigned char code) { return Key::extended(code); }
Key typed(std::string_view bytes) { return Key::uncoded(bytes); }

// Gives each key as its kind, its code where it has one, and its typed bytes, so that a mismatch
// can be read in the test's output: the letter a is "ch 97 97; ", an uncoded 0xC3 is "uncoded 195;
// ".
std::string describe(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& key : keys) {
    switch (key.kind) {
      case Key::Kind::Character: out += "ch " + std::to_string(key.code); break;
      case Key::Kind::Extended: out += "ext " + std::to_string(key.code); break;
      case Key::Kind::Uncoded: out += "uncoded"; break;
    }
    // Where char is signed, 0xC3 would print as -61 without the cast.
    for (char byte : key.typedBytes()) out += " " + std::to_string(static_cast<unsigned char>(byte));
    out += "; ";
  }
  return out;
}

// Each burst is what the terminal sends at once; after each burst no more
// bytes come within the sequence wait, so the decoder is told of the
// timeout, as the terminal backend does.
std::vector<Key> decode(const std::vector<std::string>& bursts) {
  // One decoder serves all bursts of a row, so a sequence left open by one burst would run into
  // the next if the timeout did not end it; a new row starts clean.
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (const std::string& burst : bursts) {
    for (char byte : burst) decoder.feed(static_cast<unsigned char>(byte), keys);
    if (decoder.awaitingMore()) decoder.timeout(keys);
  }
  EXPECT_FALSE(decoder.awaitingMore());
  return keys;
}

struct Case {
  const char* what;
  std::vector<std::string> bursts;
  std::vector<Key> keys;
};

void expectDecoded(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(describe(c.keys), describe(decode(c.bursts))) << c.what;
}

TEST(KeyDecoderTest, CursorAndEditingKeys) {
  // With a letter at the end the letter alone decides: "1;5" before A is read and ignored. With
  // "~" at the end the first number decides, so 1 and 7 both give Home.
  expectDecoded({
      {"up (CSI)", {"\x1b[A"}, {ext(ek::kUp)}},
      {"down (CSI)", {"\x1b[B"}, {ext(ek::kDown)}},
      {"right (CSI)", {"\x1b[C"}, {ext(ek::kRight)}},
      {"left (CSI)", {"\x1b[D"}, {ext(ek::kLeft)}},
      {"up (SS3, application mode)", {"\x1bOA"}, {ext(ek::kUp)}},
      {"left (SS3)", {"\x1bOD"}, {ext(ek::kLeft)}},
      {"ctrl-up (xterm modifiers)", {"\x1b[1;5A"}, {ext(ek::kUp)}},
      {"home (xterm CSI H)", {"\x1b[H"}, {ext(ek::kHome)}},
      {"end (xterm CSI F)", {"\x1b[F"}, {ext(ek::kEnd)}},
      {"home (xterm SS3 H)", {"\x1bOH"}, {ext(ek::kHome)}},
      {"end (xterm SS3 F)", {"\x1bOF"}, {ext(ek::kEnd)}},
      {"home (VT220, Linux console)", {"\x1b[1~"}, {ext(ek::kHome)}},
      {"end (VT220, Linux console)", {"\x1b[4~"}, {ext(ek::kEnd)}},
      {"home (rxvt)", {"\x1b[7~"}, {ext(ek::kHome)}},
      {"end (rxvt)", {"\x1b[8~"}, {ext(ek::kEnd)}},
      {"insert", {"\x1b[2~"}, {ext(ek::kInsert)}},
      {"delete", {"\x1b[3~"}, {ext(ek::kDelete)}},
      {"page up", {"\x1b[5~"}, {ext(ek::kPageUp)}},
      {"page down", {"\x1b[6~"}, {ext(ek::kPageDown)}},
  });
}

TEST(KeyDecoderTest, FunctionKeys) {
  // Several sequences in one burst check that each final byte brings the decoder back to its
  // ground state without a timeout. In "15;5~" the number ends at the semicolon, so 15 gives F5
  // and the modifier is lost.
  expectDecoded({
      {"F1-F4 (xterm SS3)", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {ext(ek::kF1), ext(ek::kF2), ext(ek::kF3), ext(ek::kF4)}},
      {"F1-F5 (Linux console)",
       {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
       {ext(ek::kF1), ext(ek::kF2), ext(ek::kF3), ext(ek::kF4), ext(ek::kF5)}},
      {"F1-F5 (rxvt)",
       {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"},
       {ext(ek::kF1), ext(ek::kF2), ext(ek::kF3), ext(ek::kF4), ext(ek::kF5)}},
      {"F6-F12 (xterm, Linux console)",
       {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
       {ext(ek::kF6), ext(ek::kF7), ext(ek::kF8), ext(ek::kF9), ext(ek::kF10), ext(ek::kF11), ext(ek::kF12)}},
      {"shift-F1 (xterm modifiers)", {"\x1b[1;2P"}, {ext(ek::kF1)}},
      {"ctrl-F5 (xterm modifiers)", {"\x1b[15;5~"}, {ext(ek::kF5)}},
  });
}

TEST(KeyDecoderTest, EscapeKeyAndBrokenSequences) {
  // For Esc Esc Esc [ B, the second Esc releases the first as a key and may itself start a
  // sequence; the third does the same to the second, and then [ B completes Down: two Esc keys and
  // one arrow. In the last row the digits run past the 16 that are kept, so everything up to "~"
  // is dropped and z counts again.
  expectDecoded({
      {"lone Esc after the wait", {"\x1b"}, {ch(kEscapeKey)}},
      {"Esc, then a key after the wait", {"\x1b", "a"}, {ch(kEscapeKey), ch('a')}},
      {"Esc, then [ after the wait is a plain [", {"\x1b", "["}, {ch(kEscapeKey), ch('[')}},
      {"Esc with a key at once (Alt)", {"\x1bx"}, {ch(kEscapeKey), ch('x')}},
      {"Esc twice", {"\x1b\x1b"}, {ch(kEscapeKey), ch(kEscapeKey)}},
      {"Esc twice, then a sequence", {"\x1b\x1b\x1b[B"}, {ch(kEscapeKey), ch(kEscapeKey), ext(ek::kDown)}},
      {"sequence cut short by the wait is dropped", {"\x1b[1", "A"}, {ch('A')}},
      {"SS3 cut short is dropped", {"\x1bO", "q"}, {ch('q')}},
      {"Esc inside a sequence starts the next one", {"\x1b[1\x1b[B"}, {ext(ek::kDown)}},
      {"control byte inside a sequence counts alone", {"\x1b[2\r"}, {ch(kEnterKey)}},
      {"unknown sequences are dropped", {"\x1b[Z\x1b[99~\x1b[200~\x1bOx"}, {}},
      {"over-long parameters are dropped", {"\x1b[11111111111111111111~z"}, {ch('z')}},
  });
}

TEST(KeyDecoderTest, CharactersInTheOrderTyped) {
  expectDecoded({
      {"typed ahead, mixed", {"ab\x1b[Ac\r"}, {ch('a'), ch('b'), ext(ek::kUp), ch('c'), ch(kEnterKey)}},
      {"Enter as CR and as LF", {"\r\n"}, {ch(kEnterKey), ch(kEnterKey)}},
      {"backspace and delete as sent", {"\x7f\x08"}, {ch(kDeleteCharKey), ch(kBackspaceKey)}},
      {"control keys as they are", {"\x01\x03"}, {ch(0x01), ch(0x03)}},
  });
}

TEST(KeyDecoderTest, Utf8BecomesCodePage437) {
  // The bytes C3 A9 carry the bits 3 and 0x29, which join to 0xE9, and the code page has that
  // character at 0x82. The box corner joins three parts to 0x2554, found at 0xC9.
  expectDecoded({
      {"e acute", {"\xC3\xA9"}, {ch(0x82)}},
      {"A diaeresis", {"\xC3\x84"}, {ch(0x8E)}},
      {"sharp s", {"\xC3\x9F"}, {ch(0xE1)}},
      {"box corner (three bytes)", {"\xE2\x95\x94"}, {ch(0xC9)}},
      {"no-break space", {"\xC2\xA0"}, {ch(0xFF)}},
      {"between plain letters", {"M\xC3\xBCller"}, {ch('M'), ch(0x81), ch('l'), ch('l'), ch('e'), ch('r')}},
  });
}

// What has no code-page byte still reaches a typed path, byte for byte:
// characters the code page lacks and bytes that are no UTF-8 (a terminal
// in another encoding) come as uncoded keys of the bytes as they came.
TEST(KeyDecoderTest, WhatTheCodePageLacksComesAsTyped) {
  // Some literals are split because a hex escape takes every hex digit that follows: "\xAC" and
  // "a" written together would be one escape. C1 never starts a character, so it and the 81 after
  // it are two keys, while E0 81 81 is read as one character, decodes to 0x41, below the 0x800
  // that three bytes need, and stays one uncoded key.
  expectDecoded({
      {"euro sign",
       {"\xE2\x82\xAC"
        "a"},
       {typed("\xE2\x82\xAC"), ch('a')}},
      {"emoji",
       {"\xF0\x9F\x98\x80"
        "b"},
       {typed("\xF0\x9F\x98\x80"), ch('b')}},
      {"picture character of a control byte", {"\xE2\x98\xBA"}, {typed("\xE2\x98\xBA")}},
      {"over-long forms",
       {"\xC1\x81\xE0\x81\x81"
        "c"},
       {typed("\xC1"), typed("\x81"), typed("\xE0\x81\x81"), ch('c')}},
      {"stray continuation",
       {"\xA9"
        "d"},
       {typed("\xA9"), ch('d')}},
      {"Latin-1 e acute before a separator", {"\xE9/"}, {typed("\xE9"), ch('/')}},
      {"broken character, then the next byte",
       {"\xC3"
        "e"},
       {typed("\xC3"), ch('e')}},
      {"character cut short by the wait", {"\xC3", "\xA9"}, {typed("\xC3"), typed("\xA9")}},
      {"Esc breaks a character off", {"\xE2\x95\x1b[C"}, {typed("\xE2\x95"), ext(ek::kRight)}},
  });
}

// A character keeps the bytes it was typed as: a path takes them.
TEST(KeyDecoderTest, ACharacterKeepsItsTypedBytes) {
  struct Sent {
    const char* sent;
    unsigned char code;
  };
  // The tables cannot catch wrong typed bytes of a character: decoder and expected keys both build
  // it from its code with Key::character, so both sides would be wrong alike. Here the bytes are
  // compared with those sent.
  for (Sent c : {Sent{"a", 'a'}, Sent{"\xC3\xA9", 0x82}, Sent{"\xE2\x95\x94", 0xC9}, Sent{"\xC2\xA0", 0xFF}}) {
    std::vector<Key> keys = decode({c.sent});
    // ASSERT, because keys[0] below must not be read from an empty list.
    ASSERT_EQ(keys.size(), 1u) << c.sent;
    EXPECT_EQ(keys[0].code, c.code) << c.sent;
    EXPECT_EQ(keys[0].typedBytes(), c.sent);
  }
}

// The screen shows a typed path in the code page: "?" for what it lacks.
TEST(KeyDecoderTest, TypedTextOnTheScreen) {
  struct Shown {
    const char* typed;
    const char* shown;
  };
  // In "\xE9t\xE9" the first E9 waits for two more bytes until t breaks it off, and the second is
  // cut short by the end of the text, so each shows as "?". The three bytes of the euro sign give
  // a single "?". Esc [ 2 J comes through unchanged because bytes below 128 never enter the
  // decoder here.
  for (Shown c : {Shown{"/home/anna/paf", "/home/anna/paf"}, Shown{"/d/Caf\xC3\xA9", "/d/Caf\x82"},
                  Shown{"/d/\xE2\x82\xAC/x", "/d/?/x"}, Shown{"/d/\xE9t\xE9", "/d/?t?"}, Shown{"/d/\xC3", "/d/?"},
                  Shown{"\x1b[2J\xC3\xA9", "\x1b[2J\x82"}, Shown{"", ""}}) {
    EXPECT_EQ(screenTextOfTyped(c.typed), c.shown) << c.typed;
  }
}

TEST(KeyDecoderTest, AwaitsMoreOnlyInsideASequence) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  decoder.feed('a', keys);
  EXPECT_FALSE(decoder.awaitingMore());
  decoder.feed(0x1b, keys);
  EXPECT_TRUE(decoder.awaitingMore());
  decoder.feed('[', keys);
  EXPECT_TRUE(decoder.awaitingMore());
  decoder.feed('A', keys);
  EXPECT_FALSE(decoder.awaitingMore());
  decoder.feed(0xC3, keys);
  EXPECT_TRUE(decoder.awaitingMore());
  // The 0xC3 is still held back, as no timeout was given, so only the two finished keys are in the
  // list.
  EXPECT_EQ(describe({ch('a'), ext(ek::kUp)}), describe(keys));
}

}  // namespace
}  // namespace trevol
