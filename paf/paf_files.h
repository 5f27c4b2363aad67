#pragma once
// The three PAF data files of a database, opened read-only for reading by
// record number. Records beyond the end of a file read as zero bytes.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "paf/records.h"
#include "platform/file_system.h"
#include "platform/record_file.h"

namespace trevol {

class PafFiles {
 public:
  struct Names {
    std::string individualFile;
    std::string familyFile;
    std::string nameFile;
  };
  // The step in which the reads of each file fail: a chart reads the three
  // files in turn, each read a step of its own. A step of 0 reads in the
  // step in force.
  struct ReadSteps {
    StepNumber individual{0};
    StepNumber family{0};
    StepNumber name{0};
  };
  // Opens the files that are named (an empty name opens nothing); a missing
  // file is the failure "file not found". Reads fail in the step in force.
  PafFiles(FileSystem& files, const Names& names) : PafFiles(files, names, ReadSteps{}) {}
  PafFiles(FileSystem& files, const Names& names, const ReadSteps& readSteps);
  // How the individual file is held: whole in memory, for reads at random
  // (the charts), or through a window, for a reader that reads it in RIN
  // order (the export), whose memory then does not grow with it. The
  // family and name files, read at random by every reader, are held whole.
  enum class Individuals { Whole, InOrder };
  PafFiles(FileSystem& files, const Names& names, const ReadSteps& readSteps, Individuals individuals);
  // Opened in a step of their own, for an owner that opens several sets
  // of files each in its own step.
  static PafFiles openedIn(StepNumber openStep, FileSystem& files, const Names& names, const ReadSteps& readSteps) {
    StepScope scope(openStep);
    return PafFiles(files, names, readSteps);
  }

  IndividualRecord individual(Rin rin) const;
  IndividualRecord individualAtRecord(std::int64_t record) const;
  FamilyRecord family(Link link) const;
  NameRecord nameAtRecord(std::int64_t record) const;
  NameRecord name(Link link) const { return nameAtRecord(recordOfLink(link)); }

  // The number value of bytes 2-11 of the individual file's header record.
  double highestRin() const;
  std::int64_t individualRecordCount() const { return individuals_->recordCount(); }
  // The entries of a table by RIN for this database: its highest RIN and
  // one (RIN r is record r + 1), at least one, at most kRinCount. Tables
  // sized so stay small for a small database.
  std::size_t rinTableSize() const {
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(individualRecordCount(), 1, static_cast<std::int64_t>(kRinCount)));
  }
  std::int64_t familyRecordCount() const { return families_->recordCount(); }
  std::int64_t nameRecordCount() const { return names_->recordCount(); }

 private:
  ReadSteps readSteps_;
  std::unique_ptr<RecordFile> individuals_;
  std::unique_ptr<RecordFile> families_;
  std::unique_ptr<RecordFile> names_;
};

}  // namespace trevol
