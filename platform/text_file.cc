#include "platform/text_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/failure.h"

namespace trevol {
namespace {

constexpr std::size_t kTextBufferBytes = 64 * 1024;
// The room after a full buffer for the line that fills it, and the room
// a file's first line finds: a small file's buffer stays small.
constexpr std::size_t kLineRoom = 4 * 1024;
constexpr std::size_t kFirstRoom = 1024;

void appendAll(Disk& disk, int fd, const char* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    long done = disk.write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      failWithErrno("write", path);
    }
    data += done;
    size -= static_cast<std::size_t>(done);
  }
}

}  // namespace

TextFile::TextFile(FileSystem& files, std::string path, int fd) : OpenFile(files, std::move(path), fd) {}

TextFile::~TextFile() {
  try {
    close();
  } catch (const Failure&) {
    // See ~RecordFile (record_file.h).
  }
}

void TextFile::print(std::string_view text) {
  requireOpen();
  std::copy(text.begin(), text.end(), bufferRoom(text.size()));
  column_ += static_cast<int>(text.size());
  if (used_ >= kTextBufferBytes) flushBuffers();
}

void TextFile::moveToColumn(int column) {
  if (column_ > column) endLine();
  if (column_ < column) print(std::string(static_cast<std::size_t>(column - column_), ' '));
}

void TextFile::endLine() {
  print("\r\n");
  column_ = 1;
}

void TextFile::flushBuffers() {
  if (used_ == 0) return;
  // The buffer keeps its room for the next lines. On a failure its bytes
  // are dropped, so that a later close does not write them again.
  try {
    appendAll(disk(), fd(), buffer_.data(), used_, path());
  } catch (const Failure&) {
    used_ = 0;
    throw;
  }
  used_ = 0;
}

void TextFile::appendCopied(std::span<const std::uint8_t> bytes) {
  requireOpen();
  flushBuffers();
  appendAll(disk(), fd(), reinterpret_cast<const char*>(bytes.data()), bytes.size(), path());
}

void TextFile::writeLine(std::string_view text) {
  requireOpen();
  char* end = std::copy(text.begin(), text.end(), bufferRoom(text.size() + 2));
  end[0] = '\r';
  end[1] = '\n';
  column_ = 1;
  if (used_ >= kTextBufferBytes) flushBuffers();
}

// Doubled up to a full buffer and a line's room, and beyond that only for a
// line that needs more: after a full buffer the bytes go to disk.
void TextFile::growBuffer(std::size_t count) {
  std::size_t doubled = std::min(2 * buffer_.size(), kTextBufferBytes + kLineRoom);
  buffer_.resize(std::max({used_ + count, doubled, kFirstRoom}));
}

}  // namespace trevol
