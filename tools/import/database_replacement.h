#pragma once
// Putting an imported database in place of the one a directory holds, so
// that at every moment the directory holds either the whole old database or
// the whole new one, or can be brought back to one of them by the next run.
//
// The order of the steps, and what a run finds when one of them was cut
// short by a kill or a power cut:
//
//  1. The three new files are written and flushed under names no other
//     program can guess: ".trevol-import-TOKEN-indiv2.dat" and so on, TOKEN
//     being 16 random hex digits, created with O_EXCL and O_NOFOLLOW.
//  2. The journal ".trevol-import-journal" is created (O_EXCL), naming
//     TOKEN, and flushed with the directory: from here on the replacement
//     has begun.
//  3. Each old PAF file, and the index trevol.idx, is renamed to
//     ".trevol-backup-NAME", NAME being its own name.
//  4. Each new file is renamed from its temporary name to its final one.
//  5. The backups are removed, then the journal.
//
// Recovery, before a run does anything else in the directory:
//  - a journal, and none of its temporary files left: step 4 was complete,
//    the new database is whole. The replacement is completed (step 5).
//  - a journal with some of its temporary files left: each final file whose
//    temporary file is gone is new; it is renamed back to its temporary
//    name, every backup is renamed back to its own name, then the journal
//    and the temporary files are removed. The old database is back.
//  - no journal: temporary files are leftovers of step 1 and are removed;
//    backups without a journal are no import's and are refused.
// Both recoveries can themselves be cut short and run again: the journal is
// removed only once the directory is whole.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/disk.h"
#include "writer/paf_writer.h"

namespace trevol::gedcom {

// The journal an import keeps in the directory while it replaces the
// database (steps 2 to 5).
inline constexpr const char* kImportJournal = ".trevol-import-journal";

enum class Overwrite { Refuse, Replace };

// A failure to write or replace the database; the message says what the
// directory holds after it.
class WriteFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Recovery {
  Nothing,           // no trace of an earlier import
  Completed,         // the new database was whole; its backups were removed
  Restored,          // the new database was not whole; the old one is back
  LeftoversRemoved,  // temporary files of an import that changed nothing
};

// The import works in one directory on the disk, by the names of its
// entries; every failing call of the disk is std::system_error with its
// errno and what it was doing ("cannot rename DIR/FROM to TO").

// Brings back a directory left by an import that was stopped. Backups the
// recovery cannot account for are ImportRefused; a failing operation is
// std::system_error (the directory can be recovered by the next run).
Recovery recoverInterruptedImport(Disk& disk, const std::string& directory);

// What one line of the summary says about a recovery (empty for Nothing).
std::string describeRecovery(Recovery recovery, const std::string& directory);

struct Replacement {
  bool replacedDatabase = false;  // there were PAF files before
  std::string removedIndex;       // the name of the index removed, if any
  // Set when the new database is in place but its backups could not all be
  // removed: what failed (the next run removes them).
  std::string cleanupFailure;
};

// Puts the three files in place of the PAF files (in any case of their
// names) and the index that the directory holds. Existing PAF files are
// ImportRefused unless they are to be replaced. A failure is WriteFailed,
// after the directory was put back as it was where that was possible.
Replacement replaceDatabase(Disk& disk, const std::string& directory, const writer::PafFileContents& files,
                            Overwrite overwrite);

// Creates the directory and those above it when missing; ImportRefused
// when it cannot, before anything was written.
void makeTargetDirectory(Disk& disk, const std::string& directory);

// The directory an import writes into, taken in the one order every import
// follows: locked against other runs (TREVOL's and other imports'), created
// first when it is missing, what a stopped import left there recovered,
// then looked at and its database replaced, the lock held throughout.
class TargetFiles;

class ImportTarget {
 public:
  ImportTarget(Disk& disk, std::string directory);
  ~ImportTarget();

  // Whether the directory is there.
  bool exists() const;
  // Creates the directory when it is missing, locks it and recovers what a
  // stopped import left there: the line that says what the recovery did,
  // or empty. ImportRefused when the directory cannot be made, when another
  // run holds the lock, when it cannot be taken, or for backups the recovery
  // cannot account for; std::system_error for a call of the recovery that
  // failed.
  std::string take();
  // Whether the directory holds a PAF file, its name in any case; only once
  // it was taken.
  bool holdsPafFiles() const;
  // Puts the files in place of its database, as replaceDatabase does; only
  // once it was taken.
  Replacement replace(const writer::PafFileContents& files, Overwrite overwrite);

 private:
  Disk& disk_;
  std::string path_;
  DirectoryLock lock_;
  // The directory opened once it is locked.
  std::unique_ptr<TargetFiles> files_;
};

// The three files written into the directory through an ImportTarget.
Replacement writeImportedDatabase(const writer::PafDatabase& database, const std::string& directory,
                                  Overwrite overwrite, Disk& disk = posixDisk());

}  // namespace trevol::gedcom
