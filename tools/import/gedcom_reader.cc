/*
 * Turns a GEDCOM stream into records, each a tree of Nodes, one record per call. LineSource
 * settles the byte order when it is built, changes UTF-16 to UTF-8 and passes other encodings on
 * undecoded. parseLine splits each line into level, id, tag and value, and RecordSource hangs it
 * under its parent by level. Lines, values and records are kept up to fixed limits, and skipped or
 * cut lines are noted by number.
 */
#include "tools/import/gedcom_reader.h"

#include <algorithm>

namespace trevol::gedcom {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

}  // namespace

LineSource::LineSource(std::istream& in) : in_(in) { detectByteOrder(); }

// Returns 0 to 255, or -1 at the end of input. The cast to unsigned char keeps a byte FF from
// looking like the end.
int LineSource::rawByte() {
  if (bufferPos_ == bufferEnd_) {
    in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    auto got = static_cast<std::size_t>(in_.gcount());
    // At the end the buffer keeps what it holds, so that the bytes read
    // ahead for the byte-order test of a very short file can be put back.
    if (got == 0) return -1;
    bufferEnd_ = got;
    bufferPos_ = 0;
  }
  return static_cast<unsigned char>(buffer_[bufferPos_++]);
}

// A byte-order mark, or the zero bytes of UTF-16 text around the "0" that
// every GEDCOM file begins with, tells the encoding; the mark itself is
// dropped.
void LineSource::detectByteOrder() {
  int first = rawByte();
  int second = first < 0 ? -1 : rawByte();
  // Puts bytes back by moving the position. They are still in the buffer, since the first read
  // fills it or stops at the end of input.
  auto keep = [this](int count) { bufferPos_ -= static_cast<std::size_t>(count); };
  if (first == 0xFF && second == 0xFE) {
    byteOrder_ = ByteOrder::Utf16LittleEndian;
  } else if (first == 0xFE && second == 0xFF) {
    byteOrder_ = ByteOrder::Utf16BigEndian;
  } else if (first > 0 && second == 0) {
    byteOrder_ = ByteOrder::Utf16LittleEndian;
    keep(2);
  } else if (first == 0 && second > 0) {
    byteOrder_ = ByteOrder::Utf16BigEndian;
    keep(2);
  } else if (first == 0xEF && second == 0xBB) {
    int third = rawByte();
    if (third == 0xBF) {
      byteOrder_ = ByteOrder::Utf8Mark;
    } else {
      keep(third < 0 ? 2 : 3);
    }
  } else {
    keep(first < 0 ? 0 : second < 0 ? 1 : 2);
  }
}

std::optional<char32_t> LineSource::nextUtf16Unit() {
  int a = rawByte();
  if (a < 0) return std::nullopt;
  int b = rawByte();
  if (b < 0) return 0xFFFD;
  return static_cast<char32_t>(byteOrder_ == ByteOrder::Utf16LittleEndian ? a | b << 8 : a << 8 | b);
}

// U+00FC, for example, becomes C3 (C0 | 3) and BC (80 | 3C).
void LineSource::queueUtf8(char32_t c) {
  if (c < 0x80) {
    queued_ += static_cast<char>(c);
  } else if (c < 0x800) {
    queued_ += static_cast<char>(0xC0 | c >> 6);
    queued_ += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    queued_ += static_cast<char>(0xE0 | c >> 12);
    queued_ += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    queued_ += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    queued_ += static_cast<char>(0xF0 | c >> 18);
    queued_ += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    queued_ += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    queued_ += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int LineSource::nextByte() {
  if (byteOrder_ != ByteOrder::Utf16LittleEndian && byteOrder_ != ByteOrder::Utf16BigEndian) return rawByte();
  if (queuedPos_ == queued_.size()) {
    queued_.clear();
    queuedPos_ = 0;
    auto unit = nextUtf16Unit();
    if (!unit) return -1;
    char32_t c = *unit;
    if (c >= 0xD800 && c <= 0xDBFF) {
      auto low = nextUtf16Unit();
      // In hexadecimal, the pair D83D DE00 gives 10000 + F400 + 200 = 1F600.
      c = low && *low >= 0xDC00 && *low <= 0xDFFF ? 0x10000 + ((c - 0xD800) << 10) + (*low - 0xDC00) : 0xFFFD;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    queueUtf8(c);
  }
  return static_cast<unsigned char>(queued_[queuedPos_++]);
}

// Copies everything up to the line end or the end of the buffer in one go. Bytes over the limit
// are passed over; the line end itself is left for next().
void LineSource::takeLineBytes(std::string& line) {
  const char* from = buffer_.data() + bufferPos_;
  const char* end = buffer_.data() + bufferEnd_;
  const char* stop = from;
  while (stop != end && *stop != '\r' && *stop != '\n') ++stop;
  auto count = static_cast<std::size_t>(stop - from);
  std::size_t room = line.size() < kLineBytesKept ? kLineBytesKept - line.size() : 0;
  line.append(from, std::min(count, room));
  if (count > room) lineCut_ = true;
  bufferPos_ += count;
}

// Empty lines are counted but not returned, so lineNumber_ stays the number in the file.
std::optional<std::string> LineSource::next() {
  std::string line;
  lineCut_ = false;
  bool undecoded = byteOrder_ != ByteOrder::Utf16LittleEndian && byteOrder_ != ByteOrder::Utf16BigEndian;
  while (true) {
    // -2 means that no byte is pending, as -1 is the end of input. A pending byte comes before
    // those in the buffer, so it must be taken first.
    if (undecoded && pendingByte_ == -2) takeLineBytes(line);
    int byte = pendingByte_ != -2 ? pendingByte_ : nextByte();
    pendingByte_ = -2;
    if (byte < 0) {
      if (line.empty()) return std::nullopt;
      ++lineNumber_;
      return line;
    }
    if (byte == '\r' || byte == '\n') {
      ++lineNumber_;
      if (byte == '\r') {
        // CR LF is one line end. After a lone CR the byte read here belongs to the next line.
        int after = nextByte();
        if (after != '\n') pendingByte_ = after;
      }
      if (!line.empty()) return line;
      continue;
    }
    if (line.size() < kLineBytesKept) {
      line += static_cast<char>(byte);
    } else {
      lineCut_ = true;
    }
  }
}

std::optional<Line> parseLine(std::string_view text) {
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && isBlank(text[i])) ++i;
  };
  skipBlanks();
  std::size_t levelStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - levelStart < 3) ++i;
  // At most three digits were taken, so a fourth fails the blank test here and std::stoi cannot
  // overflow.
  if (i == levelStart || i == text.size() || !isBlank(text[i])) return std::nullopt;
  Line line;
  line.level = std::stoi(std::string(text.substr(levelStart, i - levelStart)));
  skipBlanks();
  auto word = [&] {
    std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    return text.substr(start, i - start);
  };
  if (i < text.size() && text[i] == '@') {
    line.xref = word();
    skipBlanks();
  }
  line.tag = upperCase(word());
  if (line.tag.empty()) return std::nullopt;
  // Drops one blank only: the second blank in "2 CONC  that goes on" stays and separates the
  // joined words.
  if (i < text.size()) line.value = text.substr(i + 1);
  return line;
}

const Node* Node::child(std::string_view childTag) const {
  for (const Node& n : children) {
    if (n.tag == childTag) return &n;
  }
  return nullptr;
}

void RecordSource::add(Node& record, std::vector<Node*>& path, const Line& line, std::size_t number) {
  // path[k] is the latest node of level k; a line more than one level
  // below its parent hangs under the deepest node there is.
  auto depth = static_cast<std::size_t>(line.level);
  if (line.tag == "CONC" || line.tag == "CONT") {
    // With record, BIRT and PLAC on the path, a level 3 CONC goes to path[2], the PLAC. The level
    // is at least 1, as next() handles level 0 itself.
    Node& owner = *path[std::min(depth, path.size()) - 1];
    if (line.tag == "CONT" && owner.value.size() < kValueBytesKept) owner.value += '\n';
    owner.value.append(line.value, 0, kValueBytesKept - std::min(owner.value.size(), kValueBytesKept));
    return;
  }
  if (linesKept_ == kRecordLinesKept) {
    if (firstLeftOut_ == 0) firstLeftOut_ = number;
    return;
  }
  ++linesKept_;
  // Must come before the push_back below, which may move the new node's siblings in memory. After
  // this the path holds only ancestors, which that does not move.
  path.resize(std::min(depth, path.size()));
  Node& parent = path.empty() ? record : *path.back();
  parent.children.push_back(Node{line.tag, line.xref, line.value, number, {}});
  path.push_back(&parent.children.back());
}

std::optional<Node> RecordSource::next() {
  std::optional<Node> record;
  std::vector<Node*> path;
  while (true) {
    std::optional<std::pair<Line, std::size_t>> current = std::move(ahead_);
    // A moved-from optional still holds a value, so without the reset a line would seem to be
    // waiting.
    ahead_.reset();
    bool cut = std::exchange(aheadCut_, false);
    if (!current) {
      auto text = lines_.next();
      if (!text) return record;
      cut = lines_.lineCut();
      auto line = parseLine(*text);
      if (!line) {
        skipped_.push_back(lines_.lineNumber());
        if (cut) cut_.push_back(lines_.lineNumber());
        continue;
      }
      current.emplace(std::move(*line), lines_.lineNumber());
    }
    auto& [line, number] = *current;
    if (line.level == 0 && record) {
      // The next record's first line, kept for the next call.
      ahead_ = std::move(current);
      aheadCut_ = cut;
      return record;
    }
    // Noted only when the line is used; a line held for the next call would otherwise be noted
    // twice.
    if (cut) cut_.push_back(number);
    if (line.level == 0) {
      record = Node{line.tag, line.xref, line.value, number, {}};
      path.assign(1, &*record);
      linesKept_ = 0;
      firstLeftOut_ = 0;
      continue;
    }
    // Lines before the first level 0 line have no record to join.
    if (!record) {
      skipped_.push_back(number);
      continue;
    }
    add(*record, path, line, number);
  }
}

}  // namespace trevol::gedcom
