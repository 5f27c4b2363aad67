#include "index/index_replacement.h"

#include <algorithm>
#include <random>

#include "core/step_numbers.h"
#include "index/index_file.h"
#include "platform/failure.h"

namespace trevol {
namespace {

constexpr std::string_view kTemporaryPrefix = "trevol.idx-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;

std::string temporaryIndexName() {
  std::random_device random;
  std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) ^ random();
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string digits(kTemporaryDigits, '0');
  for (char& digit : digits) {
    digit = kHex[bits & 15];
    bits >>= 4;
  }
  return std::string(kTemporaryPrefix) + digits + std::string(kTemporarySuffix);
}

bool isRegularFile(const FileSystem& files, const std::string& path) {
  std::optional<FileStatus> status = files.status(path, FileSystem::Links::NoFollow, step_number::kBuildOpenIndex);
  return status && status->kind == FileStatus::Kind::Regular;
}

}  // namespace

bool isTemporaryIndexName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size()) return false;
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  std::string_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void removeLeftoverTemporaryIndexes(FileSystem& files, const std::string& directory) {
  try {
    for (const std::string& name : files.listDirectory(directory, step_number::kBuildOpenIndex)) {
      if (!isTemporaryIndexName(name)) continue;
      try {
        if (isRegularFile(files, directory + name)) files.remove(directory + name, step_number::kBuildOpenIndex);
      } catch (const Failure&) {
        // Left where it is; the next run tries again.
      }
    }
  } catch (const Failure&) {
    // A directory that cannot be listed fails the work that needs it.
  }
}

TemporaryIndex::TemporaryIndex(FileSystem& files, const std::string& directory)
    : files_(files), directory_(directory) {
  // A name already taken, by a file or by anything else, is passed over.
  while (!file_) {
    path_ = directory_ + temporaryIndexName();
    file_ = files_.createRecordFile(path_, kIndexRecordLength, step_number::kBuildOpenIndex);
  }
}

TemporaryIndex::~TemporaryIndex() {
  if (committed_) return;
  try {
    file_->close();
  } catch (const Failure&) {
    // The file goes anyway.
  }
  try {
    files_.remove(path_, step_number::kBuildReplaceIndex);
  } catch (const Failure&) {
    // Left for the next run to remove.
  }
}

void TemporaryIndex::commit(const std::string& indexFile) {
  atStep(step_number::kBuildWriteIndex, [&] { file_->sync(); });
  atStep(step_number::kBuildWriteIndex, [&] { file_->close(); });
  files_.rename(path_, indexFile, step_number::kBuildReplaceIndex);
  committed_ = true;
  files_.syncDirectory(directory_, step_number::kBuildReplaceIndex);
}

}  // namespace trevol
