#pragma once
// A std::streambuf that writes to a descriptor of a Disk in large blocks,
// for output written as a stream (the export's GEDCOM, the PDF).

#include <streambuf>
#include <string>

#include "platform/disk.h"

namespace trevol {

// The first failure is kept in error() and makes the stream bad; nothing
// is written after it.
class DiskOutputBuffer final : public std::streambuf {
 public:
  DiskOutputBuffer(Disk& disk, int fd);
  int error() const { return error_; }
  // Writes what is buffered; false on failure.
  bool drain();

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override { return drain() ? 0 : -1; }

 private:
  Disk& disk_;
  int fd_;
  int error_ = 0;
  std::string buffer_;
};

}  // namespace trevol
