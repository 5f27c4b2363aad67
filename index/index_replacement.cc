/*
 * Fits the general file replacement to the index: one name pattern serves to make, recognise and
 * clear temporary files, so the three cannot drift apart.
 */
#include "index/index_replacement.h"

#include "core/step_numbers.h"
#include "index/index_file.h"

namespace trevol {
namespace {

constexpr TemporaryName kTemporaryIndexName{"trevol.idx-", ".tmp"};

}  // namespace

bool isTemporaryIndexName(std::string_view name) { return kTemporaryIndexName.matches(name); }

void removeLeftoverTemporaryIndexes(FileSystem& files, const std::string& directory) {
  removeTemporaryFiles(files, directory, kTemporaryIndexName);
}

// The two step numbers let a failed write be told from a failed rename.
TemporaryIndex::TemporaryIndex(FileSystem& files, const std::string& directory)
    : FileReplacement(files, directory, kTemporaryIndexName, kIndexRecordLength,
                      {.write = step_number::kBuildWriteIndex, .replace = step_number::kBuildReplaceIndex}) {}

}  // namespace trevol
