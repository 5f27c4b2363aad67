#include "platform/key_decoder.h"

#include <optional>

#include "platform/cp437.h"

namespace trevol {
namespace {

namespace ek = extended_key;

// A sequence with more parameter bytes than this is no key; it is read to
// its end and dropped.
constexpr std::size_t kMaxParameters = 16;

// Sequences ending in "~", by their first parameter:
//   1..6   Home, Insert, Delete, End, PageUp, PageDown (VT220, Linux console)
//   7, 8   Home, End (rxvt)
//   11..15 F1..F5 (rxvt, older xterm)
//   17..24 F6..F12, with gaps at 16 and 22 (xterm, Linux console, rxvt)
std::optional<unsigned char> tildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return ek::kHome;
    case 2: return ek::kInsert;
    case 3: return ek::kDelete;
    case 4:
    case 8: return ek::kEnd;
    case 5: return ek::kPageUp;
    case 6: return ek::kPageDown;
    case 11: return ek::kF1;
    case 12: return ek::kF2;
    case 13: return ek::kF3;
    case 14: return ek::kF4;
    case 15: return ek::kF5;
    case 17: return ek::kF6;
    case 18: return ek::kF7;
    case 19: return ek::kF8;
    case 20: return ek::kF9;
    case 21: return ek::kF10;
    case 23: return ek::kF11;
    case 24: return ek::kF12;
    default: return std::nullopt;
  }
}

// Sequences ending in a letter, after CSI (ESC [) or SS3 (ESC O). Arrows
// come as CSI in normal cursor mode and as SS3 in application mode; xterm
// sends Home/End as CSI H/F or SS3 H/F and F1..F4 as SS3 P..S (CSI 1;m P..S
// with modifiers, which are ignored).
std::optional<unsigned char> letterKey(unsigned char letter) {
  switch (letter) {
    case 'A': return ek::kUp;
    case 'B': return ek::kDown;
    case 'C': return ek::kRight;
    case 'D': return ek::kLeft;
    case 'H': return ek::kHome;
    case 'F': return ek::kEnd;
    case 'P': return ek::kF1;
    case 'Q': return ek::kF2;
    case 'R': return ek::kF3;
    case 'S': return ek::kF4;
    default: return std::nullopt;
  }
}

// The Linux console sends F1..F5 as ESC [ [ A .. ESC [ [ E.
std::optional<unsigned char> linuxFunctionKey(unsigned char letter) {
  if (letter < 'A' || letter > 'E') return std::nullopt;
  return static_cast<unsigned char>(ek::kF1 + (letter - 'A'));
}

int firstParameter(const std::string& parameters) {
  int number = 0;
  for (char ch : parameters) {
    if (ch < '0' || ch > '9') break;
    number = number * 10 + (ch - '0');
    if (number > 1000) break;
  }
  return number;
}

bool isCsiParameter(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool isCsiFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void pushExtended(std::optional<unsigned char> code, std::vector<Key>& keys) {
  if (code) keys.push_back(Key::extended(*code));
}

}  // namespace

void KeyDecoder::feed(unsigned char byte, std::vector<Key>& keys) {
  switch (state_) {
    case State::Ground: feedGround(byte, keys); return;
    case State::Escape: feedEscape(byte, keys); return;
    case State::Csi: feedCsi(byte, keys); return;
    case State::LinuxFunction: finishShort(linuxFunctionKey(byte), byte, keys); return;
    case State::Ss3: finishShort(letterKey(byte), byte, keys); return;
    case State::Utf8: feedUtf8(byte, keys); return;
  }
}

void KeyDecoder::timeout(std::vector<Key>& keys) {
  if (state_ == State::Escape) keys.push_back(Key::character(kEscapeKey));
  if (state_ == State::Utf8) endUtf8AsTyped(keys);
  state_ = State::Ground;
}

void KeyDecoder::feedGround(unsigned char byte, std::vector<Key>& keys) {
  if (byte == kEscapeKey) {
    state_ = State::Escape;
    return;
  }
  // Enter is CR; a line feed (Ctrl-J, or a terminal that sends LF) is
  // taken as Enter too.
  if (byte == '\n') byte = kEnterKey;
  if (byte < 0x80) {
    keys.push_back(Key::character(byte));
    return;
  }
  if (byte >= 0xC2 && byte <= 0xDF) return startUtf8(byte, 1, byte & 0x1F, 0x80);
  if (byte >= 0xE0 && byte <= 0xEF) return startUtf8(byte, 2, byte & 0x0F, 0x800);
  if (byte >= 0xF0 && byte <= 0xF4) return startUtf8(byte, 3, byte & 0x07, 0x10000);
  // A stray continuation byte or a byte that never starts UTF-8.
  keys.push_back(Key::uncoded(std::string(1, static_cast<char>(byte))));
}

void KeyDecoder::feedEscape(unsigned char byte, std::vector<Key>& keys) {
  if (byte == '[') {
    state_ = State::Csi;
    parameters_.clear();
    overlong_ = false;
    return;
  }
  if (byte == 'O') {
    state_ = State::Ss3;
    return;
  }
  // Esc followed by anything else (Alt with a key, or Esc typed quickly
  // before the next key): the Esc key, then that byte as typed.
  keys.push_back(Key::character(kEscapeKey));
  state_ = State::Ground;
  feedGround(byte, keys);
}

void KeyDecoder::feedCsi(unsigned char byte, std::vector<Key>& keys) {
  if (byte == '[' && parameters_.empty()) {
    state_ = State::LinuxFunction;
    return;
  }
  if (isCsiParameter(byte)) {
    if (parameters_.size() < kMaxParameters) {
      parameters_ += static_cast<char>(byte);
    } else {
      overlong_ = true;
    }
    return;
  }
  state_ = State::Ground;
  if (isCsiFinal(byte)) return finishCsi(byte, keys);
  // A control byte or a non-ASCII byte breaks off the sequence and counts
  // on its own (an Esc starts the next sequence).
  feedGround(byte, keys);
}

// The one byte that ends an SS3 or Linux-console sequence; a byte that
// cannot end one breaks the sequence off and counts on its own.
void KeyDecoder::finishShort(std::optional<unsigned char> code, unsigned char byte, std::vector<Key>& keys) {
  state_ = State::Ground;
  if (!isCsiFinal(byte)) return feedGround(byte, keys);
  pushExtended(code, keys);
}

void KeyDecoder::finishCsi(unsigned char finalByte, std::vector<Key>& keys) {
  if (overlong_) return;
  if (finalByte == '~') return pushExtended(tildeKey(firstParameter(parameters_)), keys);
  pushExtended(letterKey(finalByte), keys);
}

void KeyDecoder::startUtf8(unsigned char lead, int continuationBytes, char32_t leadBits, char32_t smallest) {
  state_ = State::Utf8;
  utf8_.assign(1, static_cast<char>(lead));
  continuationLeft_ = continuationBytes;
  codePoint_ = leadBits;
  smallest_ = smallest;
}

void KeyDecoder::feedUtf8(unsigned char byte, std::vector<Key>& keys) {
  if (!isContinuation(byte)) {
    endUtf8AsTyped(keys);
    state_ = State::Ground;
    return feedGround(byte, keys);
  }
  utf8_ += static_cast<char>(byte);
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--continuationLeft_ > 0) return;
  state_ = State::Ground;
  // An over-long form is no character, however it decodes.
  std::optional<unsigned char> cp437;
  if (codePoint_ >= smallest_) cp437 = unicodeToCp437(codePoint_);
  // The one UTF-8 form of the character is the bytes that came.
  if (cp437) return keys.push_back(Key::character(*cp437));
  endUtf8AsTyped(keys);
}

// The bytes of a character that stand for nothing in the code page (or for
// no character at all) go on as typed.
void KeyDecoder::endUtf8AsTyped(std::vector<Key>& keys) {
  keys.push_back(Key::uncoded(utf8_));
  utf8_.clear();
}

std::string screenTextOfTyped(std::string_view typed) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  std::string shown;
  auto showKeys = [&] {
    for (const Key& key : keys) {
      shown += key.isCharacter() ? static_cast<char>(key.code) : kUnshownCharacter;
    }
    keys.clear();
  };
  for (char ch : typed) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 0x80) {
      decoder.feed(byte, keys);
      continue;
    }
    // A byte below 128 is itself, whatever stood before it (an Esc among
    // them: this is no keyboard); it breaks off a character cut short.
    if (decoder.awaitingMore()) decoder.timeout(keys);
    showKeys();
    shown += ch;
  }
  if (decoder.awaitingMore()) decoder.timeout(keys);
  showKeys();
  return shown;
}

}  // namespace trevol
