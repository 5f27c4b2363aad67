/*
 * Takes the bytes of a PDF and sends them to the given stream when no file is named, or else to
 * the file, which is opened at the first write. A regular or new file is written as a temporary
 * file that commit puts in place; anything else, such as a device, is written directly. The first
 * failure sticks: later writes and commits return false, and error() words it.
 */
#include "tools/print/pdf_destination.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "tools/output_directory_text.h"

namespace trevol::print {
namespace {

constexpr TemporaryName kTemporaryName{".trevol-print-", ".pdf"};

}  // namespace

PdfDestination::PdfDestination(Disk& disk, std::string file, std::FILE* output)
    : disk_(disk), file_(std::move(file)), stream_(file_.empty() ? output : nullptr) {}

PdfDestination::~PdfDestination() {
  if (inPlace_ >= 0) disk_.close(inPlace_);
}

bool PdfDestination::write(const unsigned char* data, unsigned int length) {
  if (!error_.empty()) return false;
  if (stream_ != nullptr) return std::fwrite(data, 1, length, stream_) == length || failed(errno);
  if (!buffer_ && !open()) return false;
  auto size = static_cast<std::streamsize>(length);
  return buffer_->sputn(reinterpret_cast<const char*>(data), size) == size || failed(buffer_->error());
}

bool PdfDestination::commit() {
  if (!error_.empty()) return false;
  if (stream_ != nullptr) return std::fflush(stream_) == 0 || failed(errno);
  // Without a write nothing was opened, so an existing file stays untouched.
  if (!buffer_) return true;
  if (!buffer_->drain()) return failed(buffer_->error());
  if (inPlace_ >= 0) {
    int closed = disk_.close(inPlace_);
    // Cleared before the result is looked at, so that the destructor does not close the descriptor
    // again.
    inPlace_ = -1;
    return closed == 0 || errno == EINTR || failed(errno);
  }
  Replaced replaced = replacement_->commit(target_);
  return replaced.inPlace() || failed(replaced.error);
}

bool PdfDestination::open() {
  bool special = false;
  if (outputTarget(disk_, file_, target_, special) != 0) return failedToMake(errno, file_);
  FileStatus status;
  int fd = -1;
  // A target that stat cannot find takes the other branch, as a new file.
  if (special || (disk_.stat(target_, status) == 0 && status.kind != FileStatus::Kind::Regular)) {
    inPlace_ = disk_.open(target_, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (inPlace_ < 0) return failed(errno);
    fd = inPlace_;
  } else {
    replacement_.emplace(disk_, directoryPartOf(target_), kTemporaryName, 0666);
    if (replacement_->createError() != 0) return failedToMake(replacement_->createError(), target_);
    fd = replacement_->fd();
  }
  // Made last: a buffer means that opening succeeded, which write and commit rely on.
  buffer_ = std::make_unique<DiskOutputBuffer>(disk_, fd);
  return true;
}

std::string PdfDestination::error() const {
  if (!directoryFault_.empty()) return directoryFault_ + "; no PDF written";
  return "cannot write " + (file_.empty() ? std::string("standard output") : file_) + ": " + error_;
}

bool PdfDestination::failedToMake(int error, const std::string& path) {
  directoryFault_ = outputDirectoryFault(file_, directoryPartOf(path), error);
  return failed(error);
}

bool PdfDestination::failed(int error) {
  // An error of 0 becomes EIO, since an empty text would pass for no failure.
  if (error_.empty()) error_ = std::strerror(error != 0 ? error : EIO);
  return false;
}

}  // namespace trevol::print
