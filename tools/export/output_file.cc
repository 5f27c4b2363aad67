/*
 * Opens the place a GEDCOM export is written to and settles it when the export ends. The
 * constructor resolves the name and then either opens a special file directly or starts an
 * AtomicFile beside the target; both feed one DiskOutputBuffer behind stream_. The caller writes
 * to the stream and then calls commit(), which drains the buffer before it closes or renames.
 */
#include "tools/export/output_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tools/output_directory_text.h"

namespace trevol::gedcom_export {
namespace {

constexpr TemporaryName kTemporaryName{".trevol-export-", ".ged"};

// The output's file could not be made, nor its name followed to it: said
// of the output's directory where the fault is the directory's.
[[noreturn]] void failToMake(int error, const std::string& path, const std::string& target) {
  std::string fault = outputDirectoryFault(path, directoryPartOf(target), error);
  if (!fault.empty()) throw OutputNotMade(fault);
  throw std::system_error(error, std::generic_category(), "cannot write " + path);
}

}  // namespace

OutputFile::OutputFile(Disk& disk, const std::string& path) : disk_(disk), path_(path), stream_(nullptr) {
  bool special = false;
  // path_ stands in for the target here, because a resolution that failed may have left target_
  // unset.
  if (outputTarget(disk_, path_, target_, special) != 0) failToMake(errno, path_, path_);
  int fd = -1;
  if (special) {
    // A FIFO is opened as a shell's redirection opens it: the export waits
    // for its reader.
    inPlace_ = disk_.open(target_, O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
    if (inPlace_ < 0) throw std::system_error(errno, std::generic_category(), "cannot write " + path_);
    fd = inPlace_;
  } else {
    replacement_.emplace(disk_, directoryPartOf(target_), kTemporaryName, 0666);
    if (replacement_->createError() != 0) failToMake(replacement_->createError(), path_, target_);
    fd = replacement_->fd();
  }
  buffer_ = std::make_unique<DiskOutputBuffer>(disk_, fd);
  // A stream built on a null buffer starts in the bad state; setting the buffer clears that too.
  stream_.rdbuf(buffer_.get());
}

OutputFile::~OutputFile() {
  // commit() sets inPlace_ to -1 after closing, so the descriptor is not closed twice.
  if (inPlace_ >= 0) disk_.close(inPlace_);
}

std::string OutputFile::commit() {
  auto cannot = [this](const char* what, int error) {
    return std::string(what) + " " + path_ + ": " + std::strerror(error);
  };
  stream_.flush();
  // The stream can fail without the buffer having met a disk error; EIO then gives the message a
  // reason.
  if (!buffer_->drain() || !stream_) return cannot("cannot write", buffer_->error() != 0 ? buffer_->error() : EIO);
  if (inPlace_ >= 0) {
    int closed = disk_.close(inPlace_);
    inPlace_ = -1;
    return closed == 0 || errno == EINTR ? std::string() : cannot("cannot write", errno);
  }
  Replaced replaced = replacement_->commit(target_);
  if (replaced.step == Replaced::Step::Write) return cannot("cannot write", replaced.error);
  if (replaced.step == Replaced::Step::Rename)
    return "cannot put " + path_ + " in place: " + std::strerror(replaced.error);
  return {};
}

}  // namespace trevol::gedcom_export
