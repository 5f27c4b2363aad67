/*
 * Writes new files so that a failed attempt is cleaned up and a finished one replaces the old file
 * in a single rename. A replacement claims a random free name, takes records through its file, and
 * ends either in commit or in a destructor that removes the temporary file. Whatever a killed run
 * left is found again by the shape of its name.
 */
#include "platform/file_replacement.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <vector>

namespace trevol {

std::string randomToken() {
  std::random_device random;
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined. The 64 bits give
  // exactly 16 digits, lowest four bits first: bits ending in 0x3a start the token with "a3".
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
  // The exact length keeps prefix and suffix from overlapping and the token within the name.
  if (name.size() != prefix.size() + kTokenLength + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  std::string_view token = name.substr(prefix.size(), kTokenLength);
  return std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

NewFile writeNewFile(Disk& disk, const std::string& path, std::string_view bytes) {
  int fd = disk.open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return NewFile{errno, true};
  int error = 0;
  // errno is saved at once, because the close and unlink that follow may overwrite it.
  if (writeAll(disk, fd, bytes.data(), bytes.size(), 0) != 0 || disk.fsync(fd) != 0) error = errno;
  if (disk.close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) disk.unlink(path);
  return NewFile{error, false};
}

FileReplacement::FileReplacement(FileSystem& files, std::string directory, TemporaryName name, std::size_t recordLength,
                                 Steps steps)
    : files_(files), directory_(std::move(directory)), steps_(steps) {
  // A null file means only that the name was taken; other failures throw and end the loop.
  while (!file_) {
    path_ = directory_ + name.with(randomToken());
    file_ = files_.createRecordFile(path_, recordLength);
  }
}

FileReplacement::~FileReplacement() {
  if (committed_) return;
  try {
    file_->close();
  } catch (const Failure&) {
    // The file goes anyway.
  }
  try {
    files_.remove(path_);
  } catch (const Failure&) {
    // Left for the next replacement to remove.
  }
}

void FileReplacement::commit(const std::string& finalPath) {
  {
    StepScope scope(steps_.write);
    file_->sync();
    file_->close();
  }
  StepScope scope(steps_.replace);
  files_.rename(path_, finalPath);
  // Set before the directory is synced: if that fails, the temporary name is already gone and the
  // destructor has nothing to remove.
  committed_ = true;
  files_.syncDirectory(directory_);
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
    try {
      // Not following links makes a link count as a link, even when it points to a regular file.
      std::optional<FileStatus> status = files.status(directory + entry, FileSystem::Links::NoFollow);
      if (status && status->kind == FileStatus::Kind::Regular) files.remove(directory + entry);
    } catch (const Failure&) {
      // Left where it is.
    }
  }
}

}  // namespace trevol
