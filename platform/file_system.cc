/*
 * Turns file names into open RecordFile and TextFile objects and turns errors of the Disk calls
 * into Failure exceptions. Most opens go through resolveName, then a Disk open, then a check of
 * the descriptor itself, and only then is the file object built on it. Each file object enters
 * itself in open_ when constructed and leaves it when destroyed; the list holds plain pointers and
 * owns nothing. closeAll, flushAll and openFileThatIs walk that list. Since a file calls back into
 * its FileSystem on destruction, it must be destroyed first.
 */
#include "platform/file_system.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "platform/failure.h"
#include "platform/file_name_case.h"

namespace trevol {
namespace {

// Gives a name that can be listed or looked up in every case: "/paf/f" gives "/paf", "/f" gives
// "/" rather than an empty string, and a bare "f" gives ".".
std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind(kDirectorySeparator);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return std::string(1, kDirectorySeparator);
  return path.substr(0, slash);
}

FailureDetail notRegular(std::string operation, const std::string& name) {
  return FailureDetail::ofReason(std::move(operation), name, "not a regular file");
}

std::string baseNameOf(const std::string& path) {
  std::size_t slash = path.rfind(kDirectorySeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileSystem::~FileSystem() { closeAll(); }

std::unique_ptr<RecordFile> FileSystem::openRecordFile(const std::string& path, std::size_t recordLength,
                                                       Access access) {
  std::string name = resolveName(path);
  int fd = -1;
  if (access == Access::ReadWrite) {
    fd = openForWriting(name, O_RDWR | O_CREAT);
  } else {
    // Looked at before it is opened: opening a FIFO would wait for a writer.
    std::optional<FileStatus> before = status(name, Links::Follow);
    if (!before) fail(error_code::kFileNotFound, FailureDetail::ofError("open", name, ENOENT));
    if (before->kind != FileStatus::Kind::Regular) fail(error_code::kPathAccessError, notRegular("open", name));
    // The name may have changed hands since the look above, so O_NONBLOCK still keeps a FIFO from
    // waiting, and requireRegularFile below checks what was really opened.
    fd = disk_.open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) failWithErrno("open", name);
  }
  FileStatus info = requireRegularFile(fd, name);
  // With in-memory access the RecordFile constructor reads the file and can throw. The destructor
  // of a half-built RecordFile does not run, and ~OpenFile only unregisters, so the descriptor has
  // to be closed here.
  try {
    return std::unique_ptr<RecordFile>(new RecordFile(*this, name, fd, recordLength, access, info.size));
  } catch (...) {
    disk_.close(fd);
    throw;
  }
}

std::unique_ptr<TextFile> FileSystem::openTextFile(const std::string& path, TextMode mode) {
  std::string name = resolveName(path);
  int fd = openForWriting(name, O_WRONLY | O_CREAT | (mode == TextMode::Create ? O_TRUNC : O_APPEND));
  requireRegularFile(fd, name);
  return std::unique_ptr<TextFile>(new TextFile(*this, name, fd));
}

std::unique_ptr<TextFile> FileSystem::claimTextFile(const std::string& path) {
  std::string name = resolveName(path);
  // Readable too, so that a file taken away while it is written can be
  // copied from its descriptor.
  int fd = claimDescriptor(name, O_RDWR);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TextFile>(new TextFile(*this, name, fd));
}

std::unique_ptr<RecordFile> FileSystem::claimRecordFile(const std::string& path, std::size_t recordLength) {
  std::string name = resolveName(path);
  int fd = claimDescriptor(name, O_RDWR);
  if (fd < 0) return nullptr;
  // The length 0 holds because claimDescriptor returns only files it has just created or found
  // empty.
  return std::unique_ptr<RecordFile>(new RecordFile(*this, name, fd, recordLength, Access::ReadWrite, 0));
}

// Uses the path exactly as given, without resolveName, and without O_CREAT, so a file that has
// gone is a failure and not a fresh empty file. The comparison uses the descriptor's own status; a
// link count of 0 means the name was removed after the open, 2 that another name shares the file.
std::unique_ptr<TextFile> FileSystem::reopenTextFile(const std::string& path, const FileStatus& claimed) {
  int fd = openForWriting(path, O_RDWR | O_APPEND);
  FileStatus info = requireRegularFile(fd, path);
  if (info.device != claimed.device || info.inode != claimed.inode || info.linkCount != 1) {
    disk_.close(fd);
    fail(error_code::kPathAccessError, FailureDetail::ofReason("use", path, "no longer the file claimed for it"));
  }
  return std::unique_ptr<TextFile>(new TextFile(*this, path, fd));
}

std::unique_ptr<RecordFile> FileSystem::createRecordFile(const std::string& path, std::size_t recordLength) {
  // O_EXCL makes the test for the name and the creation one step, so two creators cannot both
  // succeed. The path is not resolved for case: a name differing only in case counts as another
  // name wherever the disk tells them apart.
  int fd = disk_.open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return nullptr;
    failWithErrno("create", path);
  }
  return std::unique_ptr<RecordFile>(new RecordFile(*this, path, fd, recordLength, Access::ReadWrite, 0));
}

// Takes over the descriptor. The file must be empty, because the record file starts from length 0
// and would read bytes already there as zeros.
std::unique_ptr<RecordFile> FileSystem::adoptRecordFile(const std::string& path, int fd, std::size_t recordLength) {
  return std::unique_ptr<RecordFile>(new RecordFile(*this, path, fd, recordLength, Access::ReadWrite, 0));
}

void FileSystem::rename(const std::string& from, const std::string& to) {
  if (disk_.rename(from, to) != 0) failWithErrno("rename " + from + " to", to);
}

void FileSystem::syncDirectory(const std::string& directory) {
  if (disk_.syncDirectory(directory) != 0) failWithErrno("sync the directory", directory);
}

std::vector<std::string> FileSystem::listDirectory(const std::string& directory) const {
  std::vector<std::string> names;
  if (disk_.listDirectory(directory, names) != 0) failWithErrno("list the directory", directory);
  return names;
}

// Answers -1 for a name that is taken and throws for other errors, so callers can try another name
// in the first case only.
int FileSystem::claimDescriptor(const std::string& name, int access) {
  int fd = disk_.open(name, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd >= 0) return fd;
  if (errno != EEXIST) failWithErrno("create", name);
  // Only an empty regular file of this one name is reused; it is looked at
  // before it is opened, so that no FIFO or device is opened.
  FileStatus seen;
  if (disk_.lstat(name, seen) != 0) {
    if (errno == ENOENT) return -1;
    failWithErrno("look up", name);
  }
  if (seen.kind != FileStatus::Kind::Regular || seen.size != 0 || seen.linkCount != 1) return -1;
  // There is no O_CREAT here: a file deleted since the lstat gives ENOENT, and a link put in its
  // place gives ELOOP through O_NOFOLLOW. Both count as a name not won.
  fd = disk_.open(name, access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENOENT || errno == ELOOP) return -1;
    failWithErrno("open", name);
  }
  // Repeats the three tests on the descriptor, since the name could have come to hold another
  // file, or the file contents, between lstat and open.
  FileStatus info;
  if (disk_.fstat(fd, info) != 0) {
    int error = errno;
    disk_.close(fd);
    failWithError(error, "look up", name);
  }
  if (info.kind != FileStatus::Kind::Regular || info.size != 0 || info.linkCount != 1) {
    disk_.close(fd);
    return -1;
  }
  return fd;
}

int FileSystem::openForWriting(const std::string& name, int flags) {
  // Without O_NONBLOCK a FIFO would hold the program at the open; the file
  // is refused after it anyway.
  int fd = disk_.open(name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) failWithErrno("open", name);
  return fd;
}

FileStatus FileSystem::requireRegularFile(int fd, const std::string& name) {
  FileStatus info;
  if (disk_.fstat(fd, info) != 0) {
    // Kept before the close, which may overwrite errno.
    int error = errno;
    disk_.close(fd);
    failWithError(error, "look up", name);
  }
  if (info.kind != FileStatus::Kind::Regular) {
    disk_.close(fd);
    fail(error_code::kPathAccessError, notRegular("open", name));
  }
  return info;
}

std::optional<std::uint64_t> FileSystem::fileLength(const std::string& path) const {
  std::optional<FileStatus> info = status(path, Links::Follow);
  if (!info) return std::nullopt;
  // An empty file answers 0, which differs from the empty optional for a missing one. Only a
  // directory is refused here; other kinds answer with the size the disk reports.
  if (info->kind == FileStatus::Kind::Directory) fail(error_code::kPathAccessError, notRegular("read", path));
  return info->size;
}

std::optional<FileStatus> FileSystem::status(const std::string& path, Links links) const {
  FileStatus info;
  std::string name = resolveName(path);
  int result = links == Links::Follow ? disk_.stat(name, info) : disk_.lstat(name, info);
  if (result == 0) return info;
  // ENOENT can mean that the file or its directory is missing, so the directory is looked up next
  // to tell them apart. When following links, a link whose target is gone also ends as nothing.
  if (errno != ENOENT) failWithErrno("look up", name);
  FileStatus directory;
  if (disk_.stat(directoryOf(name), directory) != 0) failWithErrno("look up", name);
  if (directory.kind != FileStatus::Kind::Directory) failWithError(ENOTDIR, "look up", name);
  return std::nullopt;
}

void FileSystem::remove(const std::string& path) {
  if (disk_.unlink(resolveName(path)) == 0) return;
  if (errno == ENOENT) fail(error_code::kFileNotFound, FailureDetail::ofError("delete", path, ENOENT));
  failWithErrno("delete", path);
}

// Uses lstat, so a link counts as present even when its target is gone. If several entries match
// in any case, the first one listed wins. An unreadable directory is no failure here; the later
// open reports what is wrong.
std::string FileSystem::resolveName(const std::string& path) const {
  FileStatus info;
  if (disk_.lstat(path, info) == 0) return path;
  std::string wanted = baseNameOf(path);
  std::vector<std::string> names;
  if (disk_.listDirectory(directoryOf(path), names) != 0) return path;
  auto found = std::find_if(names.begin(), names.end(),
                            [&](const std::string& name) { return sameNameInAnyCase(name, wanted); });
  if (found == names.end()) return path;
  // Swaps only the last part: "/paf/indiv2.dat" has 15 characters and its base name 10, so the
  // first 5, "/paf/", are kept and "INDIV2.DAT" from the listing is added.
  return path.substr(0, path.size() - wanted.size()) + *found;
}

std::uint64_t FileSystem::freeSpace(const std::string& directory) const {
  std::uint64_t bytes = 0;
  if (disk_.freeSpace(directory, bytes) != 0) failWithErrno("find the free space of", directory);
  return bytes;
}

void FileSystem::closeAll() {
  // Walks a copy, so that a change to open_ during a close cannot upset the loop. Closing does not
  // unregister a file; it stays listed, and counted by openCount, until it is destroyed.
  std::vector<OpenFile*> files = open_;
  for (OpenFile* file : files) {
    try {
      file->close();
    } catch (const Failure&) {
      // Ignored: close all runs while a failure is being handled.
    }
  }
}

std::optional<std::string> FileSystem::openFileThatIs(const FileStatus& file) const {
  for (const OpenFile* open : open_) {
    // Closed files remain listed until destroyed and have no descriptor to ask.
    if (!open->isOpen()) continue;
    try {
      FileStatus status = open->status();
      if (status.device == file.device && status.inode == file.inode) return open->path();
    } catch (const Failure&) {
      // A file the system cannot tell about is no file the asker has.
    }
  }
  return std::nullopt;
}

void FileSystem::flushAll() {
  for (OpenFile* file : open_) {
    // Caught for each file, so one failure does not keep the rest from being written. A file whose
    // flush fails drops its buffered bytes, and a later close does not retry them.
    try {
      file->flush();
    } catch (const Failure&) {
      // Ignored: see closeAll.
    }
  }
}

void FileSystem::unregisterFile(OpenFile* file) {
  open_.erase(std::remove(open_.begin(), open_.end(), file), open_.end());
}

}  // namespace trevol
