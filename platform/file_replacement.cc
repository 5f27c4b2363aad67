/*
 * Writes files under temporary names and renames them over their targets. AtomicFile creates the
 * file, and its commit() sets the permissions, syncs, closes, renames and syncs the directory, in
 * that order, so that the target's name never leads to bytes not yet synced. FileReplacement takes
 * the same path, but a RecordFile owns the descriptor, so it calls the parts of commit() itself
 * and turns their errors into Failures. The link functions find the real target beforehand, and
 * removeTemporaryFiles() clears what earlier runs left.
 */
#include "platform/file_replacement.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace trevol {

std::string randomToken() {
  std::random_device random;
  // Two 32-bit draws fill the upper and lower halves; 16 digits of 4 bits each then use up all 64
  // bits.
  std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string digits(kTokenLength, '0');
  for (char& digit : digits) {
    digit = kHex[bits & 15];
    bits >>= 4;
  }
  return digits;
}

std::string TemporaryName::with(std::string_view token) const {
  std::string name(prefix);
  name += token;
  name += suffix;
  return name;
}

bool TemporaryName::matches(std::string_view name) const {
  // The exact length keeps prefix and suffix from overlapping and fixes where the token lies:
  // "trevol.idx-", 16 digits and ".tmp" make 31 characters.
  if (name.size() != prefix.size() + kTokenLength + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  std::string_view token = name.substr(prefix.size(), kTokenLength);
  return std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

namespace {

constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// The body of both forms of writeNewFile: `create` opens the new file,
// `remove` removes it again.
template <typename Create, typename Remove>
NewFile writeCreated(Disk& disk, Create create, Remove remove, const std::string& path, std::string_view bytes,
                     WatchedTemporaryFile* watched) {
  int fd = -1;
  {
    // The file is created and registered under one hold, so that no ending signal falls between
    // the two and leaves it behind.
    EndingSignalsHeld held;
    fd = create();
    // Returns before remove() can run, since the name may belong to a file that someone else made.
    if (fd < 0) return NewFile{errno, true};
    if (watched != nullptr && &disk == &posixDisk()) *watched = WatchedTemporaryFile(path);
  }
  int error = 0;
  if (writeAll(disk, fd, bytes.data(), bytes.size(), 0) != 0 || disk.fsync(fd) != 0) error = errno;
  // The first error is the one reported. EINTR from close is passed over because the bytes were
  // already synced.
  if (disk.close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) remove();
  return NewFile{error, false};
}

}  // namespace

NewFile writeNewFile(Disk& disk, const std::string& path, std::string_view bytes, WatchedTemporaryFile* watched) {
  return writeCreated(
      disk, [&] { return disk.open(path, kNewFileFlags, 0644); }, [&] { disk.unlink(path); }, path, bytes, watched);
}

NewFile writeNewFileAt(Disk& disk, int directory, const std::string& name, const std::string& path,
                       std::string_view bytes, WatchedTemporaryFile* watched) {
  return writeCreated(
      disk, [&] { return disk.openAt(directory, name, kNewFileFlags, 0644); }, [&] { disk.unlinkAt(directory, name); },
      path, bytes, watched);
}

AtomicFile::AtomicFile(Disk& disk, std::string directory, TemporaryName name, unsigned mode)
    : disk_(disk), directory_(std::move(directory)) {
  EndingSignalsHeld held;
  while (fd_ < 0) {
    path_ = directory_ + name.with(randomToken());
    fd_ = disk_.open(path_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    // EEXIST only means that the token was taken, so the loop draws another; any other error would
    // come back with every name.
    if (fd_ < 0 && errno != EEXIST) {
      createError_ = errno;
      return;
    }
  }
  // Only a file of the running system can be removed by a signal handler.
  if (&disk_ == &posixDisk()) watched_ = WatchedTemporaryFile(path_);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) disk_.close(fd_);
  // Once renamed, the temporary name is no longer this object's to remove, and after a failed
  // create it never was.
  if (createError_ == 0 && !inPlace_) disk_.unlink(path_);
}

int AtomicFile::keepPermissionsOf(const std::string& target) {
  FileStatus status;
  // A target that is missing or not a regular file counts as success: the temporary file keeps the
  // mode it was created with.
  if (disk_.stat(target, status) != 0 || status.kind != FileStatus::Kind::Regular) return 0;
  return disk_.fchmod(fd_, status.permissions) == 0 ? 0 : errno;
}

Replaced AtomicFile::commit(const std::string& target) {
  int error = keepPermissionsOf(target);
  if (error == 0 && disk_.fsync(fd_) != 0) error = errno;
  // Gives up fd_ before closing, so that the destructor does not close the same number again.
  int fd = std::exchange(fd_, -1);
  if (disk_.close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return Replaced{Replaced::Step::Write, error};
  return putInPlace(target);
}

Replaced AtomicFile::putInPlace(const std::string& target) {
  if (disk_.rename(path_, target) != 0) return Replaced{Replaced::Step::Rename, errno};
  // Set before the directory is synced: even if that fails, the new file already has the target's
  // name.
  inPlace_ = true;
  watched_.forget();
  if (disk_.syncDirectory(directory_.empty() ? std::string(".") : directory_) != 0)
    return Replaced{Replaced::Step::SyncDirectory, errno};
  return {};
}

int outputTarget(Disk& disk, const std::string& path, std::string& target, bool& special) {
  FileStatus status;
  // A path that cannot be examined is not special; followLinks() then decides whether it is a new
  // name or an error.
  special = disk.stat(path, status) == 0 && status.kind == FileStatus::Kind::Other;
  if (!special) return followLinks(disk, path, target);
  target = path;
  return 0;
}

std::string directoryPartOf(const std::string& path) {
  std::size_t slash = path.rfind(kDirectorySeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int followLinks(Disk& disk, const std::string& path, std::string& target) {
  // As many links as the system follows in one path.
  constexpr int kMostLinks = 40;
  target = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    FileStatus status;
    // A name that does not exist ends the chain with success, as the output may be about to create
    // it.
    if (disk.lstat(target, status) != 0) return errno == ENOENT ? 0 : -1;
    if (status.kind != FileStatus::Kind::SymbolicLink) return 0;
    std::string next;
    if (disk.readLink(target, next) != 0) return -1;
    // A relative link counts from the directory of the link itself: /a/b pointing to c/d leads to
    // /a/c/d.
    target = next.starts_with(kDirectorySeparator) ? next : directoryPartOf(target) + next;
  }
  errno = ELOOP;
  return -1;
}

FileReplacement::FileReplacement(FileSystem& files, std::string directory, TemporaryName name, std::size_t recordLength,
                                 Steps steps)
    : files_(files), steps_(steps), atomic_(files.disk(), std::move(directory), name, 0644) {
  if (atomic_.createError() != 0) failWithError(atomic_.createError(), "create", atomic_.temporaryPath());
  file_ = files_.adoptRecordFile(atomic_.temporaryPath(), atomic_.fd(), recordLength);
}

FileReplacement::~FileReplacement() {
  // An exception leaving a destructor would end the program. released() follows in either case, so
  // that atomic_ removes the file, unless it is in place, without closing the descriptor too.
  try {
    file_->close();
  } catch (const Failure&) {
    // The file goes anyway.
  }
  atomic_.released();
}

void FileReplacement::commit(const std::string& finalPath) {
  {
    StepScope scope(steps_.write);
    file_->sync();
    // Needs the descriptor still open, so it comes before close().
    if (int error = atomic_.keepPermissionsOf(finalPath); error != 0)
      failWithError(error, "write", atomic_.temporaryPath());
    file_->close();
    atomic_.released();
  }
  StepScope scope(steps_.replace);
  Replaced replaced = atomic_.putInPlace(finalPath);
  if (replaced.step == Replaced::Step::Rename)
    failWithError(replaced.error, "rename " + atomic_.temporaryPath() + " to", finalPath);
  // This failure is thrown although finalPath already names the new file; the old contents are not
  // brought back.
  if (replaced.step == Replaced::Step::SyncDirectory)
    failWithError(replaced.error, "sync the directory", atomic_.directory());
}

void removeTemporaryFiles(FileSystem& files, const std::string& directory, const TemporaryName& name) {
  std::vector<std::string> entries;
  try {
    entries = files.listDirectory(directory);
  } catch (const Failure&) {
    return;  // a directory that cannot be listed fails the work that needs it
  }
  for (const std::string& entry : entries) {
    if (!name.matches(entry)) continue;
    // Caught for each entry, so that one file that cannot be removed does not keep the others.
    try {
      std::optional<FileStatus> status = files.status(directory + entry, FileSystem::Links::NoFollow);
      if (status && status->kind == FileStatus::Kind::Regular) files.remove(directory + entry);
    } catch (const Failure&) {
      // Left where it is.
    }
  }
}

}  // namespace trevol
