/*
 * Sends text through a large memory buffer to a file descriptor, and puts a finished file under
 * its final name in one step. OutputFile opens a temporary file, the caller writes to stream(),
 * and commit() comes last: it drains, syncs, closes and renames, in that order. An output that
 * never gets that far is deleted by the destructor.
 */
#include "tools/export/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace trevol::gedcom_export {
namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

// "x.ged" gives ".", "/x.ged" gives "/" and "out/x.ged" gives "out".
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets from the user's umask, or that of the file the
// name holds.
mode_t modeFor(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) return status.st_mode & 07777;
  // umask() can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
  // gives 0666 & ~022 = 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd) { buffer_.reserve(kBufferBytes); }

bool DescriptorBuffer::drain() {
  std::size_t done = 0;
  while (error_ == 0 && done < buffer_.size()) {
    ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      // A write of 0 bytes sets no errno, so EIO stands in for it.
      error_ = wrote < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // The buffer is emptied after a failure too; error_ stays set, so later drains write nothing and
  // return false.
  buffer_.clear();
  return error_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return drain() ? 0 : traits_type::eof();
  buffer_ += traits_type::to_char_type(ch);
  if (buffer_.size() >= kBufferBytes && !drain()) return traits_type::eof();
  return ch;
}

std::streamsize DescriptorBuffer::xsputn(const char* data, std::streamsize size) {
  buffer_.append(data, static_cast<std::size_t>(size));
  if (buffer_.size() >= kBufferBytes && !drain()) return 0;
  return size;
}

OutputFile::OutputFile(const std::string& path) : path_(path), stream_(nullptr) {
  std::string pattern = directoryOf(path) + "/.trevol-export-XXXXXX";
  fd_ = ::mkstemp(pattern.data());
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot write beside " + path);
  temporary_ = pattern;
  ::fchmod(fd_, modeFor(path));
  buffer_ = std::make_unique<DescriptorBuffer>(fd_);
  // A stream built on a null buffer starts out bad; rdbuf() also clears that state, so writing
  // works from here on.
  stream_.rdbuf(buffer_.get());
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::string OutputFile::commit() {
  stream_.flush();
  if (!buffer_->drain() || !stream_) {
    int error = buffer_->error() != 0 ? buffer_->error() : EIO;
    return "cannot write " + path_ + ": " + std::strerror(error);
  }
  // The contents must reach the disk before the rename, or a crash could leave the final name on
  // an incomplete file.
  if (::fsync(fd_) != 0) return "cannot write " + path_ + ": " + std::strerror(errno);
  int closed = ::close(fd_);
  // Set before the result is looked at, so that the destructor does not close the same descriptor
  // twice.
  fd_ = -1;
  if (closed != 0) return "cannot write " + path_ + ": " + std::strerror(errno);
  if (::rename(temporary_.c_str(), path_.c_str()) != 0)
    return "cannot put " + path_ + " in place: " + std::strerror(errno);
  temporary_.clear();
  // The new name survives a power cut once the directory is on disk.
  int directory = ::open(directoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return {};
}

}  // namespace trevol::gedcom_export
