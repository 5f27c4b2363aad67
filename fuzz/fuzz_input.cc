/*
 * Cuts a fuzz input into views, writes them out as database files and reads a directory back into
 * a map, so that a target can compare its bytes before and after a run. The views point into the
 * input, which must outlive them. A file that cannot be written ends, like a broken property, in
 * violated(), which aborts and does not return.
 */
#include "fuzz/fuzz_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace trevol::fuzz {

std::vector<std::string_view> splitInput(std::span<const std::uint8_t> input, std::size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(input.data()), input.size());
  std::vector<std::string_view> pieces;
  // Stops one short of count because the rest is pushed after the loop: with count 3, at most two
  // separators are cut. The result thus holds at least one piece, even for an empty input or a
  // count of 0.
  while (pieces.size() + 1 < count) {
    std::size_t at = rest.find(kFileSeparator);
    if (at == std::string_view::npos) break;
    pieces.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kFileSeparator.size());
  }
  pieces.push_back(rest);
  return pieces;
}

void writeDatabase(const std::string& directory, const std::vector<std::string_view>& pieces) {
  // The shorter list decides: three pieces write the first three names and leave trevol.idx alone,
  // and a fifth piece is dropped.
  std::size_t files = std::min(pieces.size(), kDatabaseFiles.size());
  for (std::size_t i = 0; i < files; ++i) {
    std::ofstream out(directory + "/" + std::string(kDatabaseFiles[i]), std::ios::binary | std::ios::trunc);
    out.write(pieces[i].data(), static_cast<std::streamsize>(pieces[i].size()));
    if (!out) violated("cannot write " + std::string(kDatabaseFiles[i]));
  }
}

std::map<std::string, std::string> directoryContents(const std::string& directory) {
  std::map<std::string, std::string> contents;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The key is the bare file name, so maps of two different directories can be compared.
    contents[entry.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return contents;
}

void violated(const std::string& what) {
  std::fprintf(stderr, "property violated: %s\n", what.c_str());
  std::abort();
}

void checkSoundFailure(const Failure& failure) {
  static constexpr std::array kCodes = {
      error_code::kRetryWithoutFailure, error_code::kPrinterTimeOut,   error_code::kPrinterDeviceFault,
      error_code::kPrinterOutOfPaper,   error_code::kBadFileNumber,    error_code::kFileNotFound,
      error_code::kFileAlreadyOpen,     error_code::kDeviceIoError,    error_code::kDiskFull,
      error_code::kBadRecordNumber,     error_code::kBadFileName,      error_code::kTooManyFiles,
      error_code::kDeviceUnavailable,   error_code::kPermissionDenied, error_code::kDiskNotReady,
      error_code::kDiskMediaError,      error_code::kPathAccessError,  error_code::kPathNotFound};
  if (std::find(kCodes.begin(), kCodes.end(), failure.code()) == kCodes.end()) {
    violated("failure with unknown error code " + std::to_string(failure.code().value));
  }
  if (failure.step().value <= 0) violated("failure with step number " + std::to_string(failure.step().value));
}

}  // namespace trevol::fuzz
