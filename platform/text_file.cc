#include "platform/text_file.h"

#include <cerrno>

#include "platform/failure.h"

namespace trevol {
namespace {

constexpr std::size_t kTextBufferBytes = 64 * 1024;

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
  buffer_.append(text);
  column_ += static_cast<int>(text.size());
  if (buffer_.size() >= kTextBufferBytes) flushBuffers();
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
  if (buffer_.empty()) return;
  // The buffer keeps its capacity for the next lines. On a failure its
  // bytes are dropped, so that a later close does not write them again.
  try {
    appendAll(disk(), fd(), buffer_.data(), buffer_.size(), path());
  } catch (const Failure&) {
    buffer_.clear();
    throw;
  }
  buffer_.clear();
}

void TextFile::appendCopied(std::span<const std::uint8_t> bytes) {
  requireOpen();
  flushBuffers();
  appendAll(disk(), fd(), reinterpret_cast<const char*>(bytes.data()), bytes.size(), path());
}

void TextFile::writeLine(std::string_view text) {
  requireOpen();
  buffer_.append(text);
  // Two characters added in place: a call to append them costs more than
  // the copy.
  buffer_ += '\r';
  buffer_ += '\n';
  column_ = 1;
  if (buffer_.size() >= kTextBufferBytes) flushBuffers();
}

}  // namespace trevol
