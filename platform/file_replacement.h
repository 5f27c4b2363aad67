#pragma once
// Putting a new file in place of an old one so that a kill or a power cut
// at any moment leaves the old file or the whole new one under the final
// name, never a part: the new file is written under a temporary name no
// other program can guess, made durable, renamed over the final name, and
// the directory's entries are made durable last. The program replaces its
// index this way; the import builds its replacement of a whole database
// from the same parts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/disk.h"
#include "platform/failure.h"
#include "platform/files.h"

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
// file half written is removed again.
NewFile writeNewFile(Disk& disk, const std::string& path, std::string_view bytes);

// The new contents of a file of fixed-length records, written under a
// temporary name in the file's directory (ending in the directory
// separator). A name already taken, by a file or anything else, is passed
// over for a new one. Unless it is committed, the temporary file is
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
  const std::string& temporaryPath() const { return path_; }
  // The bytes on disk first, then the final name, then the directory's
  // entries.
  void commit(const std::string& finalPath);

 private:
  FileSystem& files_;
  std::string directory_;
  Steps steps_;
  std::string path_;
  std::unique_ptr<RecordFile> file_;
  bool committed_ = false;
};

// Removes the regular files of that kind from the directory (ending in the
// directory separator): what runs that were killed left. To be called with
// the directory's lock held, so that no other run is writing one of them.
// Anything else of such a name (a directory, a link, a FIFO) is left alone;
// so is a file that cannot be listed or removed, since it stands in no
// replacement's way: the next call tries again.
void removeTemporaryFiles(FileSystem& files, const std::string& directory, const TemporaryName& name);

}  // namespace trevol
