#pragma once
// Turns the bytes a terminal sends for the keyboard into keys: characters
// (typed UTF-8 becomes its code page 437 byte, and keeps the bytes it came
// as) and the two-part codes of function and cursor keys, which arrive as
// escape sequences. Every byte outside an escape sequence reaches a key:
// a character the code page lacks, and a byte that is no UTF-8, come as
// uncoded keys, which a typed path takes as they are.
//
// The decoder is a state machine fed one byte at a time. A terminal sends
// the bytes of one sequence together, so when the decoder is part-way
// through one and no byte follows within a short wait, the caller tells it
// so (`timeout`): a lone Esc is then the Esc key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace trevol {

class KeyDecoder {
 public:
  // How long the caller waits for the rest of a sequence.
  static constexpr int kSequenceTimeoutMs = 60;

  // Appends the keys the byte completes to `keys`.
  void feed(unsigned char byte, std::vector<Key>& keys);
  // No byte came within the wait: a lone Esc becomes the Esc key; a
  // sequence cut short is dropped, a character cut short is an uncoded key
  // of the bytes that came.
  void timeout(std::vector<Key>& keys);
  // True while a sequence or character is incomplete.
  bool awaitingMore() const { return state_ != State::Ground; }

 private:
  enum class State { Ground, Escape, Csi, LinuxFunction, Ss3, Utf8 };

  void feedGround(unsigned char byte, std::vector<Key>& keys);
  void feedEscape(unsigned char byte, std::vector<Key>& keys);
  void feedCsi(unsigned char byte, std::vector<Key>& keys);
  void feedUtf8(unsigned char byte, std::vector<Key>& keys);
  void startUtf8(unsigned char lead, int continuationBytes, char32_t leadBits, char32_t smallest);
  void endUtf8AsTyped(std::vector<Key>& keys);
  void finishCsi(unsigned char finalByte, std::vector<Key>& keys);
  void finishShort(std::optional<unsigned char> code, unsigned char byte, std::vector<Key>& keys);

  State state_ = State::Ground;
  // Parameter and intermediate bytes of the CSI sequence being read.
  std::string parameters_;
  bool overlong_ = false;
  char32_t codePoint_ = 0;
  // The bytes of the character being read.
  std::string utf8_;
  int continuationLeft_ = 0;
  // The smallest code point of the sequence's length; smaller ones are
  // over-long forms and ignored.
  char32_t smallest_ = 0;
};

// Text typed at the terminal (a path) as the screen shows it: each
// character as its code-page byte, a character the code page lacks and a
// byte that is no UTF-8 as kUnshownCharacter, as the echo of line input
// shows them.
std::string screenTextOfTyped(std::string_view typed);

}  // namespace trevol
