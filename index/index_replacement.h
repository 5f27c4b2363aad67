#pragma once
// How a new index takes the place of the old one: it is written under a
// temporary name in the PAF directory and renamed over the index file only
// once all of it is on disk, so that the index file is always whole, the
// old one or the new one. Temporary files of a run that was killed are
// removed when the next run takes the directory's lock.

#include <string>
#include <string_view>

#include "platform/file_replacement.h"
#include "platform/file_system.h"

namespace trevol {

// Whether the name is one the builder gives its temporary files:
// "trevol.idx-", 16 lowercase hexadecimal digits, ".tmp".
bool isTemporaryIndexName(std::string_view name);

// Removes the regular files of the directory named as temporary indexes,
// as removeTemporaryFiles does.
void removeLeftoverTemporaryIndexes(FileSystem& files, const std::string& directory);

// The new index under its temporary name, created empty. Unless it is
// committed, the file is removed when the build ends in any way, so that
// only the index file as it was stays.
class TemporaryIndex : public FileReplacement {
 public:
  TemporaryIndex(FileSystem& files, const std::string& directory);
};

}  // namespace trevol
