#pragma once
// Where the GEDCOM goes when a file is named: it is written under a
// temporary name beside it and renamed into place only when it is
// complete, so that a failed or stopped export never leaves half a file
// under the name, nor harms a file the name held before.

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace trevol::gedcom_export {

// Buffered writes to a file descriptor; the first failure is kept in
// error() and makes the stream bad.
class DescriptorBuffer final : public std::streambuf {
 public:
  explicit DescriptorBuffer(int fd);
  int error() const { return error_; }
  // Writes what is buffered; false on failure.
  bool drain();

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override { return drain() ? 0 : -1; }

 private:
  int fd_;
  int error_ = 0;
  std::string buffer_;
};

class OutputFile {
 public:
  // A temporary file beside `path`; std::system_error when it cannot be
  // made.
  explicit OutputFile(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file of an output that was not committed.
  ~OutputFile();

  std::ostream& stream() { return stream_; }
  // Flushes; a named file is synced to disk and renamed into place. An
  // error message, or empty when all was written.
  std::string commit();

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  std::unique_ptr<DescriptorBuffer> buffer_;
  std::ostream stream_;
};

}  // namespace trevol::gedcom_export
