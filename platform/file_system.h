#pragma once
// The names of files on disk and the files opened by them, kept in one list
// for "close all".
//
// The program writes only into regular files it reaches by their own name:
// every file opened for writing is opened without following a link and
// checked to be a regular file before a byte is written. Files only read
// (the PAF files, which users may link) follow links, but a FIFO or a device
// in their place is refused without being opened.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace trevol {

enum class TextMode { Create, Append };

class FileSystem {
 public:
  // The files of the running system.
  FileSystem() : FileSystem(posixDisk()) {}
  explicit FileSystem(Disk& disk) : disk_(disk) {}
  // The disk the files lie on, for what else works on its directories.
  Disk& disk() const { return disk_; }
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  ~FileSystem();

  // Read-only files must exist; read-write files are created when absent.
  std::unique_ptr<RecordFile> openRecordFile(const std::string& path, std::size_t recordLength, Access access);
  // Create empties the file (creating it when absent); Append adds to it.
  std::unique_ptr<TextFile> openTextFile(const std::string& path, TextMode mode);

  // Claims a name for a new output file: creates the file, or takes an
  // empty regular file left there (by an earlier run that wrote nothing),
  // and keeps it open. Nothing when the name is taken: by a file with
  // contents, or by anything that is not a regular file of this one name
  // (a link, a FIFO, a device, a directory).
  std::unique_ptr<TextFile> claimTextFile(const std::string& path);
  std::unique_ptr<RecordFile> claimRecordFile(const std::string& path, std::size_t recordLength);
  // Opens again, to append, a file the run claimed and closed since: only
  // when the name still holds that same file (device and inode) and no
  // other name does. Otherwise it is the failure "path access error" with
  // nothing written.
  std::unique_ptr<TextFile> reopenTextFile(const std::string& path, const FileStatus& claimed);

  // The length of the file, or nothing when there is no such file in an
  // existing directory. A directory that does not exist is a failure.
  std::optional<std::uint64_t> fileLength(const std::string& path) const;
  // Creates a new file for reading and writing; nothing when the name is
  // taken by anything at all.
  std::unique_ptr<RecordFile> createRecordFile(const std::string& path, std::size_t recordLength);
  // The record file of a new, empty file already open for reading and
  // writing (an AtomicFile's); closing it closes the descriptor.
  std::unique_ptr<RecordFile> adoptRecordFile(const std::string& path, int fd, std::size_t recordLength);
  // Gives the file the new name, replacing what had it.
  void rename(const std::string& from, const std::string& to);
  // Waits until the directory's entries (a rename into it) are on disk.
  void syncDirectory(const std::string& directory);
  // The names in the directory.
  std::vector<std::string> listDirectory(const std::string& directory) const;

  // What the name holds, following links or not; nothing when there is no
  // such name in an existing directory. A directory that does not exist is
  // a failure.
  enum class Links { Follow, NoFollow };
  std::optional<FileStatus> status(const std::string& path, Links links) const;
  // Deletes the file; a file that is not there is the failure "file not
  // found".
  void remove(const std::string& path);

  // The name under which the file is on disk: the path itself when it
  // exists as written, otherwise the one entry of its directory whose name
  // differs from it only in case, otherwise the path as written.
  std::string resolveName(const std::string& path) const;

  // The bytes that may still be written on the file system that holds the
  // directory.
  std::uint64_t freeSpace(const std::string& directory) const;

  // Flushes and closes every open file; failures while closing are
  // ignored, since this runs while a failure is being reported.
  void closeAll();
  // Writes what every open file holds buffered, so that the disk has it
  // while the files stay open; failures are ignored as in closeAll.
  void flushAll();
  std::size_t openCount() const { return open_.size(); }
  // The path of the open file that is this one (its device and inode), or
  // nothing when none is.
  std::optional<std::string> openFileThatIs(const FileStatus& file) const;

 private:
  friend class OpenFile;
  void registerFile(OpenFile* file) { open_.push_back(file); }
  void unregisterFile(OpenFile* file);
  // The descriptor of a claimed file, or -1 when the name is taken.
  int claimDescriptor(const std::string& name, int access);
  // Opens for writing without following a link and makes sure the file is
  // a regular file; fails otherwise.
  int openForWriting(const std::string& name, int flags);
  // Fails unless the descriptor holds a regular file; closes it then.
  FileStatus requireRegularFile(int fd, const std::string& name);

  Disk& disk_;
  std::vector<OpenFile*> open_;
};

// The directory separator of this system, appended to a typed directory.
inline constexpr char kDirectorySeparator = '/';

}  // namespace trevol
