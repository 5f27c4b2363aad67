/*
 * Reads the three PAF files as one consistent state without locking them. The constructor notes
 * each file's identity, reads, then notes the identities again: equal moments mean the read
 * stands, a difference discards it and starts over, up to kReadAttempts times. An import journal
 * found at the start of an attempt, or after the last one, ends in ExportRefused. The names
 * resolved by the last attempt stay in names_, where isDatabaseFile() uses them to recognise the
 * database's own files.
 */
#include "tools/export/database_snapshot.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/paf_file_names.h"
#include "core/step_numbers.h"
#include "tools/paf_directory_text.h"

namespace trevol::gedcom_export {
namespace {

// Reading three files takes milliseconds; an import replaces them in as
// little. A read that an import overlapped is tried again this often.
constexpr int kReadAttempts = 3;
constexpr StepNumber kReadStep{900};

// Which file a name stands for at one moment: device, inode, size, time.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modified = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// A path that stat fails on yields the default Identity, so a file absent at both looks compares
// equal.
Identity identityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  // Seconds and nanoseconds are joined into one count: 2 s and 5 ns become 2000000005.
  return Identity{true, status.st_dev, status.st_ino, status.st_size,
                  static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}

std::array<std::string, 3> pathsOf(const PafFiles::Names& names) {
  return {names.individualFile, names.familyFile, names.nameFile};
}

struct Moment {
  bool journal = false;
  std::array<Identity, 3> files;
  friend bool operator==(const Moment&, const Moment&) = default;
};

void refuseJournal(const std::string& directory) {
  throw ExportRefused(
      directory + ": an import into it is replacing its PAF files, or was stopped before it " +
      "was done (its journal " + gedcom::kImportJournal + " is there); nothing was exported. Wait until " +
      "the import ends; when none is running, the next trevol-import into " + directory + " puts the directory right");
}

void requireDirectory(const std::string& directory) {
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0)
    throw ExportRefused("cannot read " + directory + ": " + std::strerror(errno));
  if (!S_ISDIR(status.st_mode)) throw ExportRefused(notADirectory(directory));
}

// Only the individual file is asked to hold records; an empty family or name file passes.
void requireFile(const std::string& path, bool mustHoldRecords) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) throw ExportRefused("cannot read " + path + ": " + std::strerror(errno));
  if (!S_ISREG(status.st_mode)) throw ExportRefused(path + " is not a regular file");
  if (mustHoldRecords && status.st_size == 0) throw ExportRefused(path + " is empty: it holds no database");
}

}  // namespace

DatabaseSnapshot::DatabaseSnapshot(const std::string& directory, const std::function<void()>& whileReading) {
  requireDirectory(directory);
  std::string prefix = directory.ends_with(kDirectorySeparator) ? directory : directory + kDirectorySeparator;
  std::string journal = prefix + gedcom::kImportJournal;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (identityOf(journal).exists) refuseJournal(directory);
    names_ = PafFiles::Names{fileSystem_.resolveName(prefix + std::string(kIndividualFileName)),
                             fileSystem_.resolveName(prefix + std::string(kFamilyFileName)),
                             fileSystem_.resolveName(prefix + std::string(kNameFileName))};
    // Its journal flag stays false because a journal was just refused, so one that appears during
    // the read makes the two moments differ even if the files are still untouched.
    Moment before;
    for (std::size_t i = 0; i < 3; ++i) before.files[i] = identityOf(pathsOf(names_)[i]);
    requireFile(names_.individualFile, true);
    requireFile(names_.familyFile, false);
    requireFile(names_.nameFile, false);
    try {
      StepScope scope(kReadStep);
      paf_ = std::make_unique<PafFiles>(fileSystem_, names_, PafFiles::ReadSteps{kReadStep, kReadStep, kReadStep},
                                        PafFiles::Individuals::InOrder);
    } catch (const Failure& failure) {
      throw ExportRefused("cannot read the PAF files of " + directory + " (" + failure.what() + ")");
    }
    // Runs between the read and the second look, so a change to the files made in here is noticed
    // and costs an attempt.
    if (whileReading) whileReading();
    Moment after;
    after.journal = identityOf(journal).exists;
    for (std::size_t i = 0; i < 3; ++i) after.files[i] = identityOf(pathsOf(names_)[i]);
    if (after == before) return;
    paf_.reset();
  }
  // Tells the two causes apart after the last attempt: an import under way gets its own message.
  if (identityOf(journal).exists) refuseJournal(directory);
  throw ExportRefused("the PAF files of " + directory + " kept changing while they were read; nothing was exported");
}

bool DatabaseSnapshot::isDatabaseFile(const std::string& path) const {
  Identity target = identityOf(fileSystem_.resolveName(path));
  // Without this, a missing target and a missing database file would match, both having device and
  // inode 0.
  if (!target.exists) return false;
  for (const std::string& file : pathsOf(names_)) {
    Identity identity = identityOf(file);
    // Size and time are left out: device and inode alone identify the file, so a hard link or
    // another path to it matches as well, even after its contents changed.
    if (identity.device == target.device && identity.inode == target.inode) return true;
  }
  return false;
}

}  // namespace trevol::gedcom_export
