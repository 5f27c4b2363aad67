#pragma once
// Files of the PAF directory: fixed-length record files, text files with
// CR LF line ends and the column rule, and the names of files on disk.
// Every failure is a Failure in the step in force when it happens (see
// StepScope): a file opened in one step and read or written in another
// reports the step that reads or writes it.
//
// The program writes only into regular files it reaches by their own name:
// every file opened for writing is opened without following a link and
// checked to be a regular file before a byte is written. Files only read
// (the PAF files, which users may link) follow links, but a FIFO or a device
// in their place is refused without being opened.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  void requireOpen() const;
  int fd() const { return fd_; }

 private:
  FileSystem& files_;
  std::string path_;
  int fd_;
  // The device and inode of the open file, once reachableByName asked.
  mutable std::optional<FileStatus> identity_;
};

// ReadOnlyInMemory reads the whole file into memory when it is opened: for
// small files read at random (the PAF files), which then stay whole whatever
// another program does to them on disk.
enum class Access { ReadOnly, ReadOnlyInMemory, ReadWrite };

// A file of fixed-length records; record 1 starts at byte 0. A file read
// into memory is read from there; other files are buffered (a read-write
// file for writing too, and reads see records not yet flushed).
class RecordFile final : public OpenFile {
 public:
  ~RecordFile() override;

  std::size_t recordLength() const { return recordLength_; }
  // Reads record k (k >= 1) into `out`, which holds recordLength() bytes.
  // Bytes beyond the end of the file read as zero. A record number of 0
  // or below is the failure "bad record number".
  void read(std::int64_t k, std::span<std::uint8_t> out) {
    if (const std::uint8_t* bytes = bufferedRecord(k)) {
      std::memcpy(out.data(), bytes, recordLength_);
      return;
    }
    readThroughBuffers(k, out);
  }
  // Record k where the bytes already in memory hold it whole (the file's
  // contents, or the read window) and nothing written waits for it; null
  // where read() has to do more. Nothing here can fail: the hot path of
  // every read, kept inline.
  const std::uint8_t* bufferedRecord(std::int64_t k) const {
    if (k <= 0 || !isOpen()) return nullptr;
    std::uint64_t offset = static_cast<std::uint64_t>(k - 1) * recordLength_;
    std::uint64_t end = offset + recordLength_;
    if (!pending_.empty()) {
      // Bytes written and not yet on disk take the place of the disk's.
      std::uint64_t pendingEnd = pendingStart_ + pending_.size();
      if (offset >= pendingStart_ && end <= pendingEnd) return pending_.data() + (offset - pendingStart_);
      if (offset < pendingEnd && pendingStart_ < end) return nullptr;
    }
    if (inMemory_) return end <= diskLength_ ? contents_.data() + offset : nullptr;
    if (offset < readWindowStart_ || end > readWindowStart_ + readWindowLength_) return nullptr;
    return readWindow_.data() + (offset - readWindowStart_);
  }
  // Reads the records from k on into `out` (whole records, as many as it
  // holds) as read() does, but from the disk straight into `out` when no
  // bytes written wait for them: for passes over a large file in blocks of
  // the caller's, with no copy through the read window.
  void readRecords(std::int64_t k, std::span<std::uint8_t> out);
  void write(std::int64_t k, std::span<const std::uint8_t> record) {
    if (!appendToPending(k, record)) writeThroughBuffers(k, record);
  }
  // Writes the whole records of `records` from k on, as write() would one
  // by one, in one copy into the buffer.
  void writeRecords(std::int64_t k, std::span<const std::uint8_t> records);
  std::uint64_t lengthBytes() const;
  // The number of whole records.
  std::int64_t recordCount() const { return static_cast<std::int64_t>(lengthBytes() / recordLength_); }
  // Writes what is buffered and waits until the file's bytes are on disk.
  void sync();

 private:
  friend class FileSystem;
  RecordFile(FileSystem& files, std::string path, int fd, std::size_t recordLength, Access access,
             std::uint64_t length);
  void flushBuffers() override;
  void appendCopied(std::span<const std::uint8_t> bytes) override;
  void readThroughBuffers(std::int64_t k, std::span<std::uint8_t> out);
  void writeThroughBuffers(std::int64_t k, std::span<const std::uint8_t> record);
  // Bytes of whole records from record k on, at most kPendingBytes, into
  // the bytes waiting for the disk (flushed first where they do not join).
  void bufferWrite(std::int64_t k, std::span<const std::uint8_t> records);
  // Record k appended to the bytes written and not yet on disk, where it
  // follows them and they have room: how a file written in order takes
  // every record but the first of each buffer, kept inline. Nothing here
  // can fail; false where write() has to do more.
  bool appendToPending(std::int64_t k, std::span<const std::uint8_t> record) {
    if (pending_.empty() || !isOpen()) return false;
    std::uint64_t offset = static_cast<std::uint64_t>(k - 1) * recordLength_;
    if (k <= 0 || offset != pendingStart_ + pending_.size() || pending_.size() + recordLength_ > kPendingBytes) {
      return false;
    }
    pending_.insert(pending_.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(recordLength_));
    return true;
  }
  // The bytes written and kept before they go to the disk together.
  static constexpr std::size_t kPendingBytes = 256 * 1024;
  void readBytes(std::uint64_t offset, std::span<std::uint8_t> out);
  void fillReadWindow(std::uint64_t offset);

  std::size_t recordLength_;
  Access access_;
  std::uint64_t diskLength_;
  // A file read into memory: its bytes.
  std::vector<std::uint8_t> contents_;
  bool inMemory_ = false;
  // Other files: a window of bytes read from disk, and one contiguous
  // run of bytes written but not yet on disk.
  std::vector<std::uint8_t> readWindow_;
  std::size_t readWindowLength_ = 0;
  std::uint64_t readWindowStart_ = 0;
  std::vector<std::uint8_t> pending_;
  std::uint64_t pendingStart_ = 0;
};

// A text file written line by line. Lines end with CR LF; the column rule
// counts the characters of the line being written.
class TextFile final : public OpenFile {
 public:
  ~TextFile() override;

  void print(std::string_view text);
  // Pads with spaces to the column (counted from 1); ends the line first
  // when the line is already beyond it.
  void moveToColumn(int column);
  void endLine();
  // The text and its line end, buffered together: a full buffer is written
  // out after a whole line, never between a line and its end.
  void writeLine(std::string_view text);
  int column() const { return column_; }

 private:
  friend class FileSystem;
  TextFile(FileSystem& files, std::string path, int fd);
  void flushBuffers() override;
  void appendCopied(std::span<const std::uint8_t> bytes) override;

  std::string buffer_;
  int column_ = 1;
};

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
