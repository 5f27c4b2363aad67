#pragma once
// Reading a GEDCOM file: bytes (a UTF-16 file turned into UTF-8 on the
// way), lines split at CR, LF or CR LF, and records of nested lines with
// their CONC and CONT continuations joined. Everything streams: one record
// is in memory at a time, and what is kept of it is bounded (a line, a
// joined value and the lines of a record each have their limit), so that
// memory stays bounded whatever the file holds.

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trevol::gedcom {

// A GEDCOM line is at most 255 characters; longer lines are read, but only
// their beginning is kept. Values joined from CONC and CONT lines are kept
// to the same length, and a record keeps at most so many lines.
inline constexpr std::size_t kLineBytesKept = 4096;
inline constexpr std::size_t kValueBytesKept = kLineBytesKept;
inline constexpr std::size_t kRecordLinesKept = 10000;

// What the first bytes of the file said about its encoding.
enum class ByteOrder { None, Utf8Mark, Utf16LittleEndian, Utf16BigEndian };

// The lines of a GEDCOM file as raw bytes, without their line ends and
// without a byte-order mark. Empty lines are skipped.
class LineSource {
 public:
  explicit LineSource(std::istream& in);

  // The next line (its first kLineBytesKept bytes), or nothing at the end
  // of the file. `lineNumber` is the number of the line in the file,
  // counted from 1.
  std::optional<std::string> next();
  std::size_t lineNumber() const { return lineNumber_; }
  // Whether the line last returned was longer than what it keeps.
  bool lineCut() const { return lineCut_; }
  ByteOrder byteOrder() const { return byteOrder_; }

 private:
  // The next byte after decoding, or -1 at the end.
  int nextByte();
  int rawByte();
  // The bytes of the buffer up to the next line end or the buffer's end
  // added to `line` (as far as it keeps them) at once: for text that needs
  // no decoding, the hot path of reading a file.
  void takeLineBytes(std::string& line);
  void detectByteOrder();
  std::optional<char32_t> nextUtf16Unit();
  void queueUtf8(char32_t c);

  std::istream& in_;
  std::array<char, 65536> buffer_{};
  std::size_t bufferPos_ = 0;
  std::size_t bufferEnd_ = 0;
  ByteOrder byteOrder_ = ByteOrder::None;
  std::string queued_;
  std::size_t queuedPos_ = 0;
  int pendingByte_ = -2;  // a byte read ahead (-2: none)
  std::size_t lineNumber_ = 0;
  bool lineCut_ = false;
};

// One GEDCOM line: level, optional cross-reference id, tag, optional value.
struct Line {
  int level = 0;
  std::string xref;
  std::string tag;
  std::string value;
};

// Splits one line; nothing when it is not a GEDCOM line (no level, no tag).
// Blanks before the level are allowed, one or more delimiters between the
// parts; the value is everything after the tag's delimiter. Tags are taken
// in upper case.
std::optional<Line> parseLine(std::string_view text);

// One record (a level-0 line) or a line under it, with the lines under
// it. CONC and CONT lines are joined into the value of the line above
// them (CONT with a line feed).
struct Node {
  std::string tag;
  std::string xref;
  std::string value;
  std::size_t lineNumber = 0;
  std::vector<Node> children;

  // The first child with the tag, or nullptr.
  const Node* child(std::string_view childTag) const;
};

class RecordSource {
 public:
  explicit RecordSource(std::istream& in) : lines_(in) {}

  // The next record, or nothing at the end of the file. Lines that are not
  // GEDCOM lines are skipped and listed in `takeSkippedLines`.
  std::optional<Node> next();
  ByteOrder byteOrder() const { return lines_.byteOrder(); }
  // The numbers of the lines skipped since the last call.
  std::vector<std::size_t> takeSkippedLines() { return std::exchange(skipped_, {}); }
  // The numbers of the lines cut to kLineBytesKept since the last call:
  // lines of the record last read, and skipped lines.
  std::vector<std::size_t> takeCutLines() { return std::exchange(cut_, {}); }
  // The first line left out of the record last read for being beyond
  // kRecordLinesKept, or 0.
  std::size_t firstLineLeftOut() const { return firstLeftOut_; }
  // The number of the file's last line.
  std::size_t lastLine() const { return lines_.lineNumber(); }

 private:
  void add(Node& record, std::vector<Node*>& path, const Line& line, std::size_t number);

  LineSource lines_;
  std::optional<std::pair<Line, std::size_t>> ahead_;
  bool aheadCut_ = false;
  std::vector<std::size_t> skipped_;
  std::vector<std::size_t> cut_;
  std::size_t linesKept_ = 0;
  std::size_t firstLeftOut_ = 0;
};

}  // namespace trevol::gedcom
