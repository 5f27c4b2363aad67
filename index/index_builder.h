#pragma once
// Builds the Ahnentafel index of a base individual's ancestors.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/context.h"

namespace trevol {

// Asks for the base RIN and the number of generations and builds the new
// index under a temporary name in the PAF directory, which replaces the
// index file only once the whole index is on disk. A build that fails or is
// ended leaves the index file as it was and removes its temporary file;
// temporary files of a run that was killed are removed by the next build.
// Before a record is written the size of the index is known; an index
// that would not fit in the free space of the directory's file system is
// refused and the number of generations asked for again. Sets the family
// file name from the PAF directory; reads the individual and index file
// names.
void buildIndex(SessionContext& context);

// Whether the name is one the builder gives its temporary files.
bool isTemporaryIndexName(std::string_view name);

// The same, with the free space of the directory's file system (the bytes
// an unprivileged program may still write there) told by `freeSpace`
// instead of the files.
using FreeSpace = std::function<std::uint64_t(const std::string& directory)>;
void buildIndexWithFreeSpace(SessionContext& context, const FreeSpace& freeSpace);

}  // namespace trevol
