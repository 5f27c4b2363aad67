#pragma once
// Text files with CR LF line ends and the column rule.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/open_file.h"

namespace trevol {

// A text file written line by line. Lines end with CR LF; the column rule
// counts the characters of the line being written.
class TextFile final : public OpenFile {
 public:
  ~TextFile() override;

  void print(std::string_view text);
  // Pads with spaces to the column (counted from 1); ends the line first
  // when the line is already beyond it.
  void moveToColumn(int column);
  void endLine();
  // The text and its line end, buffered together: a full buffer is written
  // out after a whole line, never between a line and its end.
  void writeLine(std::string_view text);
  int column() const { return column_; }

 private:
  friend class FileSystem;
  TextFile(FileSystem& files, std::string path, int fd);
  void flushBuffers() override;
  void appendCopied(std::span<const std::uint8_t> bytes) override;
  // Room for `count` more bytes at the end of those buffered, counted as
  // buffered: the bytes are copied straight into it. Inline: every line
  // takes its room here.
  char* bufferRoom(std::size_t count) {
    if (buffer_.size() - used_ < count) growBuffer(count);
    char* room = buffer_.data() + used_;
    used_ += count;
    return room;
  }
  void growBuffer(std::size_t count);

  // Grown to hold a full buffer and a line after it; its first used_ bytes
  // wait to be written. A chart writes a line into it with one copy and no
  // other check than the room.
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  int column_ = 1;
};

}  // namespace trevol
