#pragma once
// Putting a new file in place of an old one so that a kill or a power cut
// at any moment leaves the old file or the whole new one under the final
// name, never a part: the new file is written under a temporary name no
// other program can guess, made durable, renamed over the final name, and
// the directory's entries are made durable last. Every finished file of
// the four programs is put in place by an AtomicFile (the index, the export's
// GEDCOM, the PDF, the PAF writer's files); the import builds its
// replacement of a whole database from the same parts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/record_file.h"
#include "platform/signals.h"

namespace trevol {

// The random part of temporary names: 16 lowercase hexadecimal digits from
// the system's random source, never the process id or the time.
inline constexpr std::size_t kTokenLength = 16;
std::string randomToken();

// The names of one kind of temporary file: the prefix, a token, the suffix
// ("trevol.idx-" TOKEN ".tmp"; ".trevol-import-" TOKEN "-indiv2.dat").
struct TemporaryName {
  std::string_view prefix;
  std::string_view suffix;

  std::string with(std::string_view token) const;
  // Whether the name is of this kind, with a token of lowercase digits.
  bool matches(std::string_view name) const;
};

// How writing a new file ended.
struct NewFile {
  int error = 0;  // 0 when the file holds the bytes on disk
  // Set when the name could not be taken (EEXIST: something has it);
  // otherwise the file was created, and a failure removed it again.
  bool notCreated = false;
};

// Creates the file, whose name must be free (a link of the name is never
// written through), writes the bytes and waits until they are on disk. A
// file half written is removed again. When `watched` is given, a file of
// the system's disk is handed to it from its making on, for a signal that
// ends the program to remove.
NewFile writeNewFile(Disk& disk, const std::string& path, std::string_view bytes,
                     WatchedTemporaryFile* watched = nullptr);
// The same for an entry of an open directory; `path` is where it is, for
// the signal handlers.
NewFile writeNewFileAt(Disk& disk, int directory, const std::string& name, const std::string& path,
                       std::string_view bytes, WatchedTemporaryFile* watched = nullptr);

// How putting a file in place went: the step that failed, with its errno.
struct Replaced {
  enum class Step {
    Done,
    Create,         // no temporary file could be made
    Write,          // its bytes did not all reach the disk
    Rename,         // it could not take the target's name
    SyncDirectory,  // it has the name, but the directory's entry may not be on disk yet
  };
  Step step = Step::Done;
  int error = 0;

  // Whether the target holds the new file.
  bool inPlace() const { return step == Step::Done || step == Step::SyncDirectory; }
};

// A finished file written under a temporary name in the directory of its
// target and put in place of the target whole, or not at all. The
// temporary file is created at once (a name already taken is passed over
// for a new one, a link of the name never written through) and, unless it
// is put in place, removed when this object goes and, on the system's own
// disk, by a signal that ends the program.
class AtomicFile {
 public:
  // The directory ends in the directory separator, or is empty for the
  // working directory. `mode` is the permission bits of a file that
  // replaces nothing (the user's umask applies).
  AtomicFile(Disk& disk, std::string directory, TemporaryName name, unsigned mode);
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // 0 when the temporary file was made; otherwise its errno, and nothing
  // else may be done but let the object go.
  int createError() const { return createError_; }
  Disk& disk() const { return disk_; }
  const std::string& directory() const { return directory_; }
  const std::string& temporaryPath() const { return path_; }
  // The temporary file, open for reading and writing.
  int fd() const { return fd_; }

  // The target's permission bits, when it is a regular file, given to the
  // temporary file; its bytes on disk, the file closed, then put in place.
  Replaced commit(const std::string& target);

  // The parts of commit for a descriptor that a RecordFile writes and
  // closes: the permission bits while it is open, then, once it is
  // closed (released()), putInPlace.
  int keepPermissionsOf(const std::string& target);
  void released() { fd_ = -1; }
  // Renames the closed temporary file over the target and makes the
  // directory's entry durable.
  Replaced putInPlace(const std::string& target);

 private:
  Disk& disk_;
  std::string directory_;
  std::string path_;
  int fd_ = -1;
  int createError_ = 0;
  bool inPlace_ = false;
  WatchedTemporaryFile watched_;
};

// Where a path leads: the links along it followed to the name they end
// at, which need not exist (a dangling link's target). 0, or -1 with
// errno (ELOOP for a chain of links too long).
int followLinks(Disk& disk, const std::string& path, std::string& target);

// The file that an output the user names goes to. A FIFO or a device is
// known through every link, also the system's own (/dev/stdout to
// /proc/self/fd/1 to a pipe that has no name to follow): it is the name
// itself, written in place (`special`). Anything else is where the name's
// links lead, which the output replaces whole. 0, or -1 with errno as
// followLinks gives it.
int outputTarget(Disk& disk, const std::string& path, std::string& target, bool& special);

// The directory part of a path, ending in the separator; empty for a bare
// name.
std::string directoryPartOf(const std::string& path);

// The new contents of a file of fixed-length records, an AtomicFile
// written through a RecordFile, in the file's directory (ending in the
// directory separator). Unless it is committed, the temporary file is
// removed when this object goes, so that the final name keeps what it
// held.
class FileReplacement {
 public:
  // The file is named and created in the step in force. Committing is
  // two steps of its own in one call: making the file durable is `write`,
  // renaming it into place `replace`.
  struct Steps {
    StepNumber write;
    StepNumber replace;
  };

  FileReplacement(FileSystem& files, std::string directory, TemporaryName name, std::size_t recordLength, Steps steps);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  RecordFile& file() { return *file_; }
  const std::string& temporaryPath() const { return atomic_.temporaryPath(); }
  // The bytes on disk first, then the final name, then the directory's
  // entries.
  void commit(const std::string& finalPath);

 private:
  FileSystem& files_;
  Steps steps_;
  AtomicFile atomic_;
  std::unique_ptr<RecordFile> file_;
};

// Removes the regular files of that kind from the directory (ending in the
// directory separator): what runs that were killed left. To be called with
// the directory's lock held, so that no other run is writing one of them.
// Anything else of such a name (a directory, a link, a FIFO) is left alone;
// so is a file that cannot be listed or removed, since it stands in no
// replacement's way: the next call tries again.
void removeTemporaryFiles(FileSystem& files, const std::string& directory, const TemporaryName& name);

}  // namespace trevol
