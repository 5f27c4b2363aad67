/*
 * Replaces the PAF files of a directory so that a stop at any step can be undone or finished by
 * the next run. New files are written under temporary names carrying a random token, a journal
 * records that token, the old files are renamed to backups, the new ones take their names, and
 * then the backups and the journal go. Recovery reads the same directory: a journal with a
 * temporary file left means undo, with none left means complete. ImportTarget wraps this with a
 * directory lock; its take() must run before holdsPafFiles() or replace(), which use the files_ it
 * opens.
 */
#include "tools/import/database_replacement.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/paf_file_names.h"
#include "platform/file_name_case.h"
#include "platform/file_replacement.h"
#include "tools/import/gedcom_import.h"
#include "tools/paf_directory_text.h"

namespace trevol::gedcom {
namespace {

// The index of a file here is used for its suffix below and for its contents in writeNewFiles,
// which lists the individual, family and name files in that order. All three must keep the same
// order.
const std::array<std::string, 3> kFinalNames = {std::string(kPafFileNames[0]), std::string(kPafFileNames[1]),
                                                std::string(kPafFileNames[2])};
// Built from kFinalNames, so it has to stay below it: objects of one source file are initialized
// in the order they are defined.
const std::array<std::string, 3> kTemporarySuffixes = {"-" + kFinalNames[0], "-" + kFinalNames[1],
                                                       "-" + kFinalNames[2]};
constexpr std::string_view kTemporaryPrefix = ".trevol-import-";
const std::string kJournal = kImportJournal;
const std::string kBackupPrefix = ".trevol-backup-";
const std::string kJournalHeading = "trevol-import journal\n";

}  // namespace

// The target directory on its disk, opened once and worked in by the names
// of its entries, so that the work stays there when the directory is
// renamed meanwhile. Every failing call is std::system_error with the
// call's errno and what it was doing there (a directory that could not be
// opened fails each call with the reason).
class TargetFiles {
 public:
  TargetFiles(Disk& disk, std::string path) : disk_(disk), path_(std::move(path)) {
    fd_ = disk_.openDirectory(path_);
    if (fd_ < 0) openError_ = errno;
  }
  ~TargetFiles() {
    if (fd_ >= 0) disk_.close(fd_);
  }
  TargetFiles(const TargetFiles&) = delete;
  TargetFiles& operator=(const TargetFiles&) = delete;

  const std::string& path() const { return path_; }
  // The names in the directory, without "." and "..".
  std::vector<std::string> names() {
    std::vector<std::string> found;
    if (!opened() || disk_.listDirectoryAt(fd_, found) != 0) fail("cannot list " + path_);
    return found;
  }
  // Whether the name is a regular file (a link is not followed).
  bool isRegularFile(const std::string& name) {
    FileStatus status;
    return opened() && disk_.lstatAt(fd_, name, status) == 0 && status.kind == FileStatus::Kind::Regular;
  }
  // A new file of that name with these bytes, on disk; an existing file or
  // link of the name is never written through. With `watched`, a signal
  // ending the program removes it until that is forgotten.
  void create(const std::string& name, const std::string& bytes, WatchedTemporaryFile* watched = nullptr) {
    if (!opened()) fail("cannot create " + where(name));
    NewFile written = writeNewFileAt(disk_, fd_, name, where(name), bytes, watched);
    if (written.error == 0) return;
    // fail() takes its reason from errno, so the error the writer returned is put back there
    // first.
    errno = written.error;
    fail((written.notCreated ? "cannot create " : "cannot write ") + where(name));
  }
  // At most `limit` bytes of a regular file (a link is not followed).
  std::string read(const std::string& name, std::size_t limit) {
    int fd = opened() ? disk_.openAt(fd_, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0) : -1;
    if (fd < 0) fail("cannot read " + where(name));
    // pread may give fewer bytes than asked, so the loop goes on from the offset reached until the
    // limit or the end of the file. An interrupted call is simply repeated, and the string is cut
    // to what was really read.
    std::string bytes(limit, '\0');
    std::size_t got = 0;
    while (got < limit) {
      long n = disk_.pread(fd, bytes.data() + got, limit - got, got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // close may overwrite errno, which fail() still needs.
        int error = errno;
        disk_.close(fd);
        errno = error;
        fail("cannot read " + where(name));
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    disk_.close(fd);
    bytes.resize(got);
    return bytes;
  }
  void rename(const std::string& from, const std::string& to) {
    if (!opened() || disk_.renameAt(fd_, from, to) != 0) fail("cannot rename " + where(from) + " to " + to);
  }
  void remove(const std::string& name) {
    if (!opened() || disk_.unlinkAt(fd_, name) != 0) fail("cannot remove " + where(name));
  }
  // Makes the directory's own entries (the renames and removals) durable.
  void sync() {
    if (!opened() || disk_.syncDirectoryAt(fd_) != 0) fail("cannot flush " + path_);
  }

 private:
  // Whether the directory is open; errno is its reason when not.
  bool opened() const {
    if (fd_ >= 0) return true;
    // Sets errno anew on each call, because other calls since the constructor may have changed it.
    errno = openError_;
    return false;
  }
  [[noreturn]] static void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
  }
  std::string where(const std::string& name) const { return path_ + "/" + name; }

  Disk& disk_;
  std::string path_;
  int fd_ = -1;
  int openError_ = 0;
};

namespace {

// Compares without regard to case, so that a database stored as INDIV2.DAT is also found, refused
// without Overwrite, and moved away before the new files take their names.
bool isPafFileName(const std::string& name) {
  return std::any_of(kPafFileNames.begin(), kPafFileNames.end(),
                     [&](std::string_view paf) { return sameNameInAnyCase(name, paf); });
}

bool isIndexName(const std::string& name) { return sameNameInAnyCase(name, kIndexFileName); }

bool isBackupName(const std::string& name) {
  // The bare prefix is no backup name: undoReplacement strips the prefix to get the old name, and
  // nothing would be left.
  return name.starts_with(kBackupPrefix) && name.size() > kBackupPrefix.size();
}

bool isToken(std::string_view text) {
  return text.size() == kTokenLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// ".trevol-import-TOKEN-indiv2.dat" and the like.
bool isTemporaryName(const std::string& name) {
  // The prefix, a token of the exact length, a hyphen and one of the final names must all match,
  // because files recognised here get deleted. A file that merely starts with the prefix is left
  // alone.
  if (!name.starts_with(kTemporaryPrefix)) return false;
  std::string_view rest = std::string_view(name).substr(kTemporaryPrefix.size());
  if (rest.size() < kTokenLength + 1 || rest[kTokenLength] != '-') return false;
  std::string final(rest.substr(kTokenLength + 1));
  return isToken(rest.substr(0, kTokenLength)) &&
         std::find(kFinalNames.begin(), kFinalNames.end(), final) != kFinalNames.end();
}

std::string temporaryName(const std::string& token, std::size_t file) {
  return TemporaryName{kTemporaryPrefix, kTemporarySuffixes[file]}.with(token);
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The journal's token, or nothing for a journal cut short or not ours.
std::string journalToken(TargetFiles& directory) {
  std::string text = directory.read(kJournal, 256);
  if (!text.starts_with(kJournalHeading)) return {};
  std::string_view rest = std::string_view(text).substr(kJournalHeading.size());
  // The newline is written after the token, so a journal cut off within the token fails here, as
  // does one with anything after the newline. The caller gets an empty token for both.
  if (rest.size() != kTokenLength + 1 || rest.back() != '\n') return {};
  rest.remove_suffix(1);
  return isToken(rest) ? std::string(rest) : std::string();
}

void removeLeftoverTemporaryFiles(TargetFiles& directory) {
  for (const std::string& name : directory.names()) {
    // A link or directory that happens to bear such a name is left in place.
    if (isTemporaryName(name) && directory.isRegularFile(name)) directory.remove(name);
  }
}

// Step 5: the new database is whole.
void completeReplacement(TargetFiles& directory) {
  for (const std::string& name : directory.names()) {
    if (isBackupName(name)) directory.remove(name);
  }
  directory.sync();
  directory.remove(kJournal);
  directory.sync();
}

// Puts the old database back: each new file in place goes back under its
// temporary name (so that the journal's rule still holds if this is cut
// short), then the backups return to their names, and the journal goes
// only once the old files are all back.
void undoReplacement(TargetFiles& directory, const std::string& token) {
  std::vector<std::string> names = directory.names();
  for (std::size_t i = 0; i < kFinalNames.size(); ++i) {
    std::string temporary = temporaryName(token, i);
    // The temporary file is still there, so this new file was never put in place; whatever holds
    // the final name now is an old file and must not be moved. After a stop following the first of
    // the three renames, only file 0 goes back, and files 1 and 2 are skipped here.
    if (contains(names, temporary)) continue;
    if (contains(names, kFinalNames[i])) {
      directory.rename(kFinalNames[i], temporary);
    } else {
      // Neither name exists, so an empty file takes the temporary name. Its contents do not
      // matter: its presence tells a later recovery to undo and not to complete.
      directory.create(temporary, "");
    }
  }
  // The temporary names must be on disk before any old file returns. Otherwise a stop could leave
  // old files in place with no temporary file beside them, which recovery would take for a
  // finished replacement.
  directory.sync();
  for (const std::string& name : directory.names()) {
    // The rest of the name is the old file's own spelling, so ".trevol-backup-INDIV2.DAT" becomes
    // "INDIV2.DAT" again.
    if (isBackupName(name)) directory.rename(name, name.substr(kBackupPrefix.size()));
  }
  directory.sync();
  directory.remove(kJournal);
  directory.sync();
  // The temporary files go after the journal. Without a journal they are plain leftovers, but a
  // journal without them would read as a completed replacement.
  removeLeftoverTemporaryFiles(directory);
  directory.sync();
}

std::vector<std::string> backups(const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const std::string& name : names) {
    if (isBackupName(name)) found.push_back(name);
  }
  return found;
}

// The PAF files and the index of the directory, which the new database
// replaces.
struct Replaced {
  std::vector<std::string> pafFiles;
  std::string index;
};

Replaced replacedFiles(TargetFiles& directory) {
  Replaced replaced;
  for (const std::string& name : directory.names()) {
    if (isPafFileName(name)) replaced.pafFiles.push_back(name);
    if (isIndexName(name)) replaced.index = name;
  }
  // Sorted so that the file named in a refusal, and the order of the renames, do not depend on how
  // the disk lists the directory.
  std::sort(replaced.pafFiles.begin(), replaced.pafFiles.end());
  return replaced;
}

// Steps 1 and 2; a failure removes what they wrote.
void writeNewFiles(TargetFiles& directory, const std::string& path, const std::string& token,
                   const writer::PafFileContents& files) {
  const std::string* bytes[] = {&files.individualFile, &files.familyFile, &files.nameFile};
  try {
    // Until the journal names them, the new files are no part of a
    // replacement: a signal ending the import removes them. Once it does,
    // they are the journal's to account for.
    std::array<WatchedTemporaryFile, 3> watched;
    for (std::size_t i = 0; i < kFinalNames.size(); ++i)
      directory.create(temporaryName(token, i), *bytes[i], &watched[i]);
    // The new files are on disk in full before a journal can name them, so recovery may rely on
    // them once it finds the journal.
    directory.sync();
    for (WatchedTemporaryFile& file : watched) file.forget();
    directory.create(kJournal, kJournalHeading + token + "\n");
    directory.sync();
  } catch (const std::system_error& failed) {
    std::string held = "nothing was written";
    try {
      std::vector<std::string> names = directory.names();
      // The journal goes before the temporary files it names, for the same reason as in
      // undoReplacement, and only if it bears this run's token. No old file has been touched yet,
      // so removing these names is all the cleanup needed.
      if (contains(names, kJournal) && journalToken(directory) == token) directory.remove(kJournal);
      for (std::size_t i = 0; i < kFinalNames.size(); ++i) {
        if (contains(names, temporaryName(token, i))) directory.remove(temporaryName(token, i));
      }
    } catch (const std::system_error& cleanup) {
      held = "the PAF files of " + path + " were not changed, but its temporary files could not be removed (" +
             cleanup.what() + "); the next trevol-import on " + path + " removes them";
    }
    throw WriteFailed(std::string(failed.what()) + "; " + held);
  }
}

}  // namespace

namespace {

// Decides from the names alone what an earlier run left behind. The journal is made before the
// first old file is renamed and removed after the last backup, so its presence brackets the whole
// time in which the directory may be mixed.
Recovery recoverIn(TargetFiles& directory) {
  std::vector<std::string> names = directory.names();
  if (contains(names, kJournal)) {
    std::string token = directory.isRegularFile(kJournal) ? journalToken(directory) : "";
    if (token.empty()) {
      // Backups show that the renaming had begun, but without the token it cannot be told whether
      // to undo or complete, so the files are left for the user to sort out.
      if (!backups(names).empty())
        throw ImportRefused("the directory holds " + backups(names).front() + " and a journal " + kJournal +
                            " that cannot be read; move them away first");
      // No backups means no old file was moved, so the journal and the temporary files can go.
      directory.remove(kJournal);
      removeLeftoverTemporaryFiles(directory);
      directory.sync();
      return Recovery::LeftoversRemoved;
    }
    bool anyTemporaryLeft = false;
    for (std::size_t i = 0; i < kFinalNames.size(); ++i) anyTemporaryLeft |= contains(names, temporaryName(token, i));
    // Each new file loses its temporary name when it takes its final one. With two of three
    // renamed, one temporary name is left and the old files are put back; with none left, all
    // three are in place.
    if (!anyTemporaryLeft) {
      completeReplacement(directory);
      // Files with another token, from some other stopped run, may still be there.
      removeLeftoverTemporaryFiles(directory);
      return Recovery::Completed;
    }
    undoReplacement(directory, token);
    return Recovery::Restored;
  }
  if (!backups(names).empty())
    throw ImportRefused("the directory holds " + backups(names).front() +
                        ", a backup without the journal of the import that made it; move it away first");
  bool leftovers = std::any_of(names.begin(), names.end(), isTemporaryName);
  if (!leftovers) return Recovery::Nothing;
  removeLeftoverTemporaryFiles(directory);
  directory.sync();
  return Recovery::LeftoversRemoved;
}

Replacement replaceIn(TargetFiles& directory, const writer::PafFileContents& files, Overwrite overwrite);

}  // namespace

Recovery recoverInterruptedImport(Disk& disk, const std::string& path) {
  // Takes no directory lock, unlike ImportTarget::take(); a journal belonging to an import still
  // running would look like an interrupted one.
  TargetFiles directory(disk, path);
  return recoverIn(directory);
}

std::string describeRecovery(Recovery recovery, const std::string& directory) {
  switch (recovery) {
    case Recovery::Nothing: return {};
    case Recovery::Completed:
      return "An earlier import into " + directory +
             " was stopped after its new PAF files were all in place: its replacement was completed and the "
             "backups of the files before it removed.";
    case Recovery::Restored:
      return "An earlier import into " + directory +
             " was stopped before its new PAF files were all in place: the files that were there before it "
             "were put back.";
    case Recovery::LeftoversRemoved:
      return "An earlier import into " + directory +
             " was stopped before it changed anything there: its temporary files were removed.";
  }
  return {};
}

Replacement replaceDatabase(Disk& disk, const std::string& path, const writer::PafFileContents& files,
                            Overwrite overwrite) {
  // Neither locks the directory nor recovers it first; ImportTarget::take() does both before its
  // replace().
  TargetFiles directory(disk, path);
  return replaceIn(directory, files, overwrite);
}

namespace {

// Runs the whole replacement. Up to the end of the second try block a failure is answered by
// restoring the old state and throwing WriteFailed; after it the new database stands, and a
// failure is only reported in the result.
Replacement replaceIn(TargetFiles& directory, const writer::PafFileContents& files, Overwrite overwrite) {
  const std::string& path = directory.path();
  Replaced replaced = replacedFiles(directory);
  // An index alone does not count as a database: it is moved aside and removed even under
  // Overwrite::Refuse.
  if (!replaced.pafFiles.empty() && overwrite == Overwrite::Refuse)
    throw ImportRefused(path + " already holds " + replaced.pafFiles.front() +
                        "; give --force to replace the PAF files there");
  std::string token = randomToken();
  writeNewFiles(directory, path, token, files);
  std::vector<std::string> old = replaced.pafFiles;
  if (!replaced.index.empty()) old.push_back(replaced.index);
  try {
    for (const std::string& name : old) directory.rename(name, kBackupPrefix + name);
    // The backups are made durable before new files take the names, so the old database is on disk
    // under one name or the other throughout.
    directory.sync();
    for (std::size_t i = 0; i < kFinalNames.size(); ++i) directory.rename(temporaryName(token, i), kFinalNames[i]);
    directory.sync();
  } catch (const std::system_error& failed) {
    try {
      // Works from the directory as it is, so it serves a failure at any of these renames, even
      // one in the last sync, when all three new files already have their final names.
      undoReplacement(directory, token);
    } catch (const std::system_error& undo) {
      throw WriteFailed(std::string(failed.what()) + "; putting back the files there before failed too (" +
                        undo.what() + "): " + path + " may hold a mixture of two databases, the files before kept as " +
                        kBackupPrefix + "NAME; the next trevol-import on " + path + " puts them back");
    }
    throw WriteFailed(std::string(failed.what()) + "; " +
                      (old.empty() ? std::string("nothing was written")
                                   : "the files that " + path + " held before were put back unchanged"));
  }
  Replacement result;
  result.replacedDatabase = !replaced.pafFiles.empty();
  result.removedIndex = replaced.index;
  try {
    completeReplacement(directory);
  } catch (const std::system_error& failed) {
    // Not thrown, because the import itself succeeded. The journal is removed last, so while
    // backups remain the next run still finds it and finishes the cleanup.
    result.cleanupFailure = std::string(failed.what()) + "; the backups " + kBackupPrefix +
                            "NAME of the files before are left in " + path +
                            " and the next trevol-import there removes them";
  }
  return result;
}

}  // namespace

void makeTargetDirectory(Disk& disk, const std::string& directory) {
  if (makeDirectories(disk, directory) == 0) return;
  // Saved because the stat below may overwrite errno.
  int error = errno;
  FileStatus status;
  // Something already has this name although the directory could not be made, so the message says
  // it is not a directory.
  if (disk.stat(directory, status) == 0) throw ImportRefused(notADirectory(directory));
  throw ImportRefused("cannot make the directory " + directory + ": " + std::strerror(error));
}

ImportTarget::ImportTarget(Disk& disk, std::string directory) : disk_(disk), path_(std::move(directory)), lock_(disk) {}

// Defaulted here, where TargetFiles is a complete type, because destroying files_ deletes one.
ImportTarget::~ImportTarget() = default;

bool ImportTarget::exists() const {
  FileStatus status;
  return disk_.stat(path_, status) == 0 && status.kind == FileStatus::Kind::Directory;
}

// Makes the directory if needed, locks it, opens it and repairs what an earlier run left, in that
// order. The lock has to come before the repair, or the journal and temporary files of a running
// import would be taken for leftovers. Returns the text about the repair, empty when there was
// nothing to do.
std::string ImportTarget::take() {
  if (!exists()) makeTargetDirectory(disk_, path_);
  switch (lock_.tryAcquire(path_)) {
    case DirectoryLock::Result::Held: break;
    case DirectoryLock::Result::InUse:
      throw ImportRefused(path_ + " is in use by another run of TREVOL or trevol-import");
    case DirectoryLock::Result::Unavailable:
      throw ImportRefused("cannot lock " + path_ + ": " + std::strerror(lock_.error()));
  }
  // From here on the import works in the directory it locked, wherever
  // that is moved.
  files_ = std::make_unique<TargetFiles>(disk_, path_);
  try {
    return describeRecovery(recoverIn(*files_), path_);
  } catch (const ImportRefused& refused) {
    // The refusals of recoverIn speak only of "the directory", so its path is put in front. A
    // std::system_error passes through as it is.
    throw ImportRefused(path_ + ": " + refused.what());
  }
}

bool ImportTarget::holdsPafFiles() const {
  std::vector<std::string> names;
  try {
    names = files_->names();
  } catch (const std::system_error&) {
    // A directory that cannot be listed counts as holding none. This does not open the way to
    // overwriting: replace() lists the directory again and throws if that fails.
    return false;
  }
  return std::any_of(names.begin(), names.end(), isPafFileName);
}

Replacement ImportTarget::replace(const writer::PafFileContents& files, Overwrite overwrite) {
  return replaceIn(*files_, files, overwrite);
}

Replacement writeImportedDatabase(const writer::PafDatabase& database, const std::string& directory,
                                  Overwrite overwrite, Disk& disk) {
  // The contents are built before the target is touched, so an exception here leaves the directory
  // as it was.
  writer::PafFileContents files = database.contents();
  ImportTarget target(disk, directory);
  // The text about an earlier import's repair is dropped here; a caller that wants to show it uses
  // ImportTarget directly.
  target.take();
  return target.replace(files, overwrite);
}

}  // namespace trevol::gedcom
