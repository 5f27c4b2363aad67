/*
 * Output files get the first free numbered name of their stem, and a file whose name stops leading
 * to it while it is written is copied whole to a newly claimed one. Claiming and recovery share
 * one loop over the counter, so a recovered file is named by the same rule as a new one. Recovery
 * flushes, checks the name, claims, copies, and only then swaps the caller's pointer, so callers
 * go on writing through the same variable. At page ends a timer decides whether the name is
 * checked or the bytes are only flushed.
 */
#include "lists/output_file_names.h"

#include <optional>
#include "platform/failure.h"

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
  // The counter has no upper limit: the loop ends when a claim yields a file or throws.
  for (int n = 0;; ++n) {
    auto file = claim(pafDirectory + std::string(stem) + counterText(n) + ".DAT");
    if (file) return file;
  }
}

// An output file's name is the PAF directory, the six letters of the stem,
// the counter and ".DAT".
constexpr std::size_t kStemLength = 6;

// For "/paf/AHNTAF00.DAT" this is "/paf/"; without a separator, npos + 1 wraps to 0 and the result
// is empty.
std::string directoryPart(const std::string& path) { return path.substr(0, path.rfind(kDirectorySeparator) + 1); }

// The fixed length keeps the counter out however many digits it has: "AHNTAF100.DAT" still gives
// "AHNTAF".
std::string stemOf(const std::string& path) { return path.substr(directoryPart(path).size(), kStemLength); }

template <typename File, typename Claim>
std::optional<WrittenAgain> writtenAgainIfTakenAway(std::unique_ptr<File>& file, Claim claim) {
  if (!file || !file->isOpen()) return std::nullopt;
  file->flush();
  if (file->reachableByName()) return std::nullopt;
  // Copied because `file` is another object by the time the lost name is returned.
  std::string lost = file->path();
  try {
    // `file` must still hold the old file here: the claims passed in read its file system, and
    // copyTo reads its contents.
    std::unique_ptr<File> fresh = claim(directoryPart(lost), stemOf(lost));
    file->copyTo(*fresh);
    file->close();
    file = std::move(fresh);
  } catch (const Failure& failure) {
    FailureDetail detail = FailureDetail::ofReason("keep", lost, "taken away while written; no new file holds it");
    // The cause's code is kept as the failure's own, while its text moves to the note below the
    // lost name.
    detail.note = failure.detail().text();
    fail(failure.code(), std::move(detail));
  }
  return WrittenAgain{std::move(lost), file->path()};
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
    // An empty file with a second name counts as held, since writing to it would change what the
    // other name shows.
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

std::optional<WrittenAgain> keepReachable(std::unique_ptr<TextFile>& file) {
  return writtenAgainIfTakenAway(file, [&](const std::string& directory, const std::string& stem) {
    return claimOutputTextFile(file->files(), directory, stem);
  });
}

std::optional<WrittenAgain> keepReachable(std::unique_ptr<RecordFile>& file) {
  return writtenAgainIfTakenAway(file, [&](const std::string& directory, const std::string& stem) {
    return claimOutputRecordFile(file->files(), directory, stem, file->recordLength());
  });
}

bool NameWatch::lookUpDue() {
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  if (lastLookUp_ && now - *lastLookUp_ < kNameLookUpInterval) return false;
  // Set only when a look-up is due, so refusals don't postpone the next: calls at 0, 60 and 110 ms
  // give true, false, true.
  lastLookUp_ = now;
  return true;
}

std::optional<WrittenAgain> keepReachableAtPageEnd(std::unique_ptr<TextFile>& file, NameWatch& watch) {
  if (!file) return std::nullopt;
  // No flush is needed on this path, as keepReachable flushes before it checks the name.
  if (watch.lookUpDue()) return keepReachable(file);
  file->flush();
  return std::nullopt;
}

}  // namespace trevol
