#include "lists/output_file_names.h"

namespace trevol {
namespace {

// The counter with at least two digits: 0 gives "00", 100 gives "100".
std::string counterText(int n) {
  std::string digits = std::to_string(n);
  return digits.size() < 2 ? "0" + digits : digits;
}

}  // namespace

std::string pickOutputFileName(FileSystem& files, const std::string& pafDirectory,
                               std::string_view stem, StepNumber step) {
  for (int n = 0;; ++n) {
    std::string candidate = pafDirectory + std::string(stem) + counterText(n) + ".DAT";
    // A file whose name differs only in case is this file: it is taken when
    // it holds anything, and reused under its own name when it is empty.
    std::string onDisk = files.resolveName(candidate);
    std::optional<std::uint64_t> length = files.fileLength(onDisk, step);
    if (!length) {
      files.createEmpty(onDisk, step);
      return onDisk;
    }
    if (*length == 0) return onDisk;
  }
}

}  // namespace trevol
