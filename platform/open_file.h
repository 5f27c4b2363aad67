#pragma once
// What every open file of the PAF directory has in common, the record files
// and the text files alike. Every failure is a Failure in the step in force
// when it happens (see StepScope): a file opened in one step and read or
// written in another reports the step that reads or writes it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/disk.h"
#include "platform/failure.h"

namespace trevol {

class FileSystem;

// Common part of every open file: its registration for "close all".
class OpenFile {
 public:
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  virtual ~OpenFile();

  const std::string& path() const { return path_; }
  bool isOpen() const { return fd_ >= 0; }
  // What the descriptor holds, for a file opened again by name later to be
  // checked to be this one (its device and inode).
  FileStatus status() const;
  // Writes what is buffered and closes the file. Closing a closed file
  // does nothing.
  void close();
  // Writes what is buffered; the file stays open. A closed file has
  // nothing buffered.
  void flush();
  // Whether the file's name still leads to it: false once it has been
  // removed (no name left) or its name holds another file (a new file, a
  // directory, a link), when what is written goes where nobody can reach it.
  bool reachableByName() const;
  // Writes what is buffered, then every byte of this file onto the end of
  // `target`, an open file of the same kind.
  void copyTo(OpenFile& target);
  FileSystem& files() const { return files_; }

 protected:
  OpenFile(FileSystem& files, std::string path, int fd);
  virtual void flushBuffers() = 0;
  // Adds the bytes at the end of the file, past what is buffered.
  virtual void appendCopied(std::span<const std::uint8_t> bytes) = 0;
  Disk& disk() const;
  // Fails with "bad file number" when the file was closed (by close all).
  // Inline: every line and record written asks it.
  void requireOpen() const {
    if (fd_ < 0) failClosed();
  }
  int fd() const { return fd_; }
  // Reads from the offset until `out` is full or the file ends; the number of
  // bytes read.
  static std::size_t readAll(Disk& disk, int fd, std::span<std::uint8_t> out, std::uint64_t offset,
                             const std::string& path);

 private:
  [[noreturn]] static void failClosed();

  FileSystem& files_;
  std::string path_;
  int fd_;
  // The device and inode of the open file, once reachableByName asked.
  mutable std::optional<FileStatus> identity_;
};

}  // namespace trevol
