/*
 * Collects bytes in memory until they outgrow the memory limit, then moves them to a temporary
 * file. From then on memory_ is only the write buffer, which reading back writes out first. A
 * failed read or write, or too large a total, drops what is held and leaves an errno until
 * clear().
 */
#include "platform/kept_printer_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace trevol {
namespace {

constexpr std::size_t kPieceBytes = 64 * 1024;

}  // namespace

void KeptPrinterBytes::append(std::string_view bytes) {
  // Bytes offered after a loss count too, so size() can exceed what is held.
  size_ += bytes.size();
  if (lostError_ != 0) return;
  if (size_ > limits_.keptAtMost) {
    lose(EFBIG);
    return;
  }
  if (file_ < 0 && memory_.size() + bytes.size() <= limits_.keptInMemory) {
    memory_.append(bytes);
    return;
  }
  if (file_ < 0) moveToFile();
  // In the file's time the memory holds what is still to be written to it.
  memory_.append(bytes);
  if (memory_.size() >= kPieceBytes) writeHeld();
}

void KeptPrinterBytes::writeHeld() {
  std::string_view rest = memory_;
  while (file_ >= 0 && !rest.empty()) {
    ssize_t done = ::write(file_, rest.data(), rest.size());
    if (done < 0 && errno == EINTR) continue;
    // Zero written sets no errno and could repeat forever, so it counts as a full disk.
    if (done <= 0) {
      lose(done < 0 ? errno : ENOSPC);
      return;
    }
    rest.remove_prefix(static_cast<std::size_t>(done));
  }
  memory_.clear();
}

void KeptPrinterBytes::moveToFile() {
  std::string name = limits_.temporaryDirectory + "/trevol-printer-XXXXXX";
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    lose(errno);
    return;
  }
  ::unlink(name.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  file_ = fd;
  writeHeld();
  memory_.shrink_to_fit();
}

void KeptPrinterBytes::lose(int error) {
  lostError_ = error;
  memory_.clear();
  if (file_ >= 0) ::close(file_);
  file_ = -1;
}

void KeptPrinterBytes::forEachPiece(const std::function<void(std::string_view)>& use) {
  if (file_ >= 0) writeHeld();
  // Also taken when writeHeld() just failed: lose() emptied memory_, so `use` gets nothing.
  if (file_ < 0) {
    for (std::size_t at = 0; at < memory_.size(); at += kPieceBytes) {
      use(std::string_view(memory_).substr(at, kPieceBytes));
    }
    return;
  }
  std::string piece(kPieceBytes, '\0');
  off_t offset = 0;
  for (;;) {
    // pread leaves the descriptor's position at the end, where the next append must write.
    ssize_t got = ::pread(file_, piece.data(), piece.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Earlier pieces may already have reached `use`, so only lostError() tells the caller they
      // were incomplete.
      lose(errno);
      return;
    }
    if (got == 0) return;
    offset += got;
    use(std::string_view(piece).substr(0, static_cast<std::size_t>(got)));
  }
}

void KeptPrinterBytes::clear() {
  memory_.clear();
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  size_ = 0;
  lostError_ = 0;
}

}  // namespace trevol
