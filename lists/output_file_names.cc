#include "lists/output_file_names.h"

#include <optional>

namespace trevol {
namespace {

// The counter with at least two digits: 0 gives "00", 100 gives "100".
std::string counterText(int n) {
  std::string digits = std::to_string(n);
  return digits.size() < 2 ? "0" + digits : digits;
}

// Tries the numbered names in order until `claim` gets one. A name that
// differs only in case is the same file: the file system resolves it.
template <typename Claim>
auto claimFirstFree(const std::string& pafDirectory, std::string_view stem, Claim claim) {
  for (int n = 0;; ++n) {
    auto file = claim(pafDirectory + std::string(stem) + counterText(n) + ".DAT");
    if (file) return file;
  }
}

}  // namespace

std::unique_ptr<TextFile> claimOutputTextFile(FileSystem& files, const std::string& pafDirectory,
                                              std::string_view stem) {
  return claimFirstFree(pafDirectory, stem, [&](const std::string& name) { return files.claimTextFile(name); });
}

std::string firstFreeOutputName(const FileSystem& files, const std::string& pafDirectory, std::string_view stem) {
  for (int n = 0;; ++n) {
    std::string name = std::string(stem) + counterText(n) + ".DAT";
    std::optional<FileStatus> status =
        files.status(files.resolveName(pafDirectory + name), FileSystem::Links::NoFollow);
    if (!status || (status->kind == FileStatus::Kind::Regular && status->size == 0 && status->linkCount == 1)) {
      return name;
    }
  }
}

std::unique_ptr<RecordFile> claimOutputRecordFile(FileSystem& files, const std::string& pafDirectory,
                                                  std::string_view stem, std::size_t recordLength) {
  return claimFirstFree(pafDirectory, stem,
                        [&](const std::string& name) { return files.claimRecordFile(name, recordLength); });
}

}  // namespace trevol
