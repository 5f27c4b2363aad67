/*
 * Gathers stream output in a string and writes it to the descriptor once 256 KiB have collected or
 * the stream is flushed. Destruction writes nothing, so the last bytes need a flush or drain().
 */
#include "platform/disk_output.h"

#include <cerrno>

namespace trevol {
namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

}  // namespace

DiskOutputBuffer::DiskOutputBuffer(Disk& disk, int fd) : disk_(disk), fd_(fd) { buffer_.reserve(kBufferBytes); }

bool DiskOutputBuffer::drain() {
  std::size_t done = 0;
  while (error_ == 0 && done < buffer_.size()) {
    long wrote = disk_.write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno; counting it as EIO keeps the loop from spinning forever.
    if (wrote <= 0) {
      error_ = wrote < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Emptied after a failure too, so the buffer cannot grow while error_ blocks all writing.
  buffer_.clear();
  return error_ == 0;
}

DiskOutputBuffer::int_type DiskOutputBuffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return drain() ? 0 : traits_type::eof();
  buffer_ += traits_type::to_char_type(ch);
  if (buffer_.size() >= kBufferBytes && !drain()) return traits_type::eof();
  return ch;
}

std::streamsize DiskOutputBuffer::xsputn(const char* data, std::streamsize size) {
  buffer_.append(data, static_cast<std::size_t>(size));
  if (buffer_.size() >= kBufferBytes && !drain()) return 0;
  return size;
}

}  // namespace trevol
