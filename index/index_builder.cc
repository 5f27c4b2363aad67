#include "index/index_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_file.h"
#include "index/index_size.h"
#include "paf/paf_files.h"
#include "platform/failure.h"
#include "core/numbers.h"
#include "core/step_numbers.h"

namespace trevol {
namespace {

constexpr std::array<std::string_view, 4> kProgressSymbols = {"-", "\\", "|", "/"};
constexpr std::int64_t kProgressInterval = 10;
// An index holds at most 53 generations, so that every Ahnentafel number is
// a whole number below 2 to the power 53 and exact in a double.
constexpr double kMostGenerations = 53;
// Of the free space of the file system, the index leaves a tenth, at most
// 64 MiB, to other programs.
constexpr std::uint64_t kMostSpaceLeft = 64ull * 1024 * 1024;
constexpr std::uint64_t kShareOfSpaceLeft = 10;
// RINs are 16-bit numbers, whatever the header of the individual file says.
constexpr double kLargestRin = 65535;

void printBaseRinPrompt(Console& console) {
  console.printMarkedAt(15, "Enter base {RIN}  <ENTER> IF 1 : ");
}

// The line shown when the base RIN prompt asks again: the range of RINs it
// takes, whole numbers up to the highest RIN of the database and no larger
// than a RIN can be. A header that names no RIN leaves only the empty
// answer, RIN 1.
std::string baseRinRangeLine(double highest) {
  if (highest < 1) return "The base RIN is 1: press <ENTER>.";
  return "The base RIN is a whole number from 1 to " + numberDigits(highest) + ".";
}

// Asks until the answer is empty (RIN 1) or a whole number from 1 to the
// highest RIN of the database. A rejected answer is asked for again on the
// next line; the first time, one line tells the range first.
Rin askBaseRin(Console& console, double highestRin) {
  const double highest = std::floor(std::min(highestRin, kLargestRin));
  console.endLine();
  console.endLine();
  for (bool rangeShown = false;; rangeShown = true) {
    printBaseRinPrompt(console);
    std::string answer = console.readLine();
    if (answer.empty()) return 1;
    double rin = numberValue(answer);
    if (isWholeNumberIn(rin, 1, highest)) return static_cast<Rin>(rin);
    if (!rangeShown) {
      console.printAt(15, baseRinRangeLine(highest));
      console.endLine();
    }
  }
}

// The number of generations asked for: the number value of the answer,
// at most 53 (said in one line when more were asked for). Without a lower
// limit: an answer of 0, 1 or no number gives the base individual alone.
double askGenerations(Console& console) {
  console.endLine();
  console.printAt(15, "Enter Number of Generations ");
  double generations = numberValue(console.readLine());
  if (!(generations > kMostGenerations)) return generations;
  console.printAt(15, "53 generations are the most an index can number; 53 are used.");
  console.endLine();
  return kMostGenerations;
}

// The bound below which an Ahnentafel number is expanded: 2 to the power
// (generations - 1).
double expansionBound(double generations) { return std::exp2(generations - 1); }

std::uint64_t usableSpace(std::uint64_t freeBytes) {
  return freeBytes - std::min(freeBytes / kShareOfSpaceLeft, kMostSpaceLeft);
}

// The largest number of whole generations whose index fits, at least 1.
std::size_t mostGenerationsThatFit(const IndexSize& size, std::uint64_t usable) {
  std::size_t most = 1;
  for (std::size_t n = 1; n <= size.recordsOfGenerations.size(); ++n) {
    if (size.recordsOfGenerations[n - 1] * kIndexRecordLength <= usable) most = n;
  }
  return most;
}

// Temporary index files: "trevol.idx-", 16 lowercase hexadecimal digits
// of random bytes, ".tmp".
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

// Removes what earlier builds in the directory left when they were killed.
void removeStaleTemporaryFiles(FileSystem& files, const std::string& pafDirectory) {
  for (const std::string& name : files.listDirectory(pafDirectory, step_number::kBuildOpenIndex)) {
    if (isTemporaryIndexName(name)) files.remove(pafDirectory + name, step_number::kBuildOpenIndex);
  }
}

// The new index under its temporary name. Unless it is committed, the file
// is removed when the build ends in any way, so that only the index file
// as it was stays.
class TemporaryIndex {
 public:
  explicit TemporaryIndex(SessionContext& context) : files_(context.files) {
    const std::string& directory = context.settings.pafDirectory;
    removeStaleTemporaryFiles(files_, directory);
    while (!file_) {
      path_ = directory + temporaryIndexName();
      file_ = files_.createRecordFile(path_, kIndexRecordLength, step_number::kBuildOpenIndex);
    }
  }
  TemporaryIndex(const TemporaryIndex&) = delete;
  TemporaryIndex& operator=(const TemporaryIndex&) = delete;
  ~TemporaryIndex() {
    if (committed_) return;
    try {
      file_->close();
    } catch (const Failure&) {
      // The file goes anyway.
    }
    try {
      files_.remove(path_, step_number::kBuildReplaceIndex);
    } catch (const Failure&) {
      // Left for the next build to remove.
    }
  }

  RecordFile& file() { return *file_; }

  // The bytes on disk first, then the name, then the name on disk.
  void commit(const std::string& indexFile, const std::string& directory) {
    atStep(step_number::kBuildWriteIndex, [&] { file_->sync(); });
    atStep(step_number::kBuildWriteIndex, [&] { file_->close(); });
    files_.rename(path_, indexFile, step_number::kBuildReplaceIndex);
    committed_ = true;
    files_.syncDirectory(directory, step_number::kBuildReplaceIndex);
  }

 private:
  FileSystem& files_;
  std::string path_;
  std::unique_ptr<RecordFile> file_;
  bool committed_ = false;
};

void showStandbyScreen(Console& console) {
  console.clear();
  console.printAt(30, "***** STANDBY *****");
  console.endLine();
  console.endLine();
  console.printAt(33, "Gathering Data ");
  console.endLine();
  console.moveTo(4, 1);
  console.showNow();
}

// One build: the files it reads and writes, and the progress symbol. The
// records already written are the work queue; nothing else is kept.
class IndexBuild {
 public:
  IndexBuild(SessionContext& context, const FreeSpace& freeSpace)
      : context_(context),
        console_(context.console),
        directory_(context.settings.pafDirectory),
        freeSpace_(freeSpace),
        individuals_(context.files, individualFileOnly(context.settings), step_number::kBuildOpenIndividuals,
                     {.individual = step_number::kBuildReadIndividual}),
        families_(context.files, familyFileOnly(context.settings), step_number::kBuildOpenFamilies,
                  {.family = step_number::kBuildReadFamily}) {}

  void run() {
    Rin baseRin = askBaseRin(console_, individuals_.highestRin());
    double bound = askFittingBound(baseRin);
    TemporaryIndex temporary(context_);
    index_ = &temporary.file();
    showStandbyScreen(console_);
    IndividualRecord base = readIndividual(baseRin);
    append(IndexRecord{1, baseRin, base.ownFamily()});
    for (std::int64_t position = 1; position < nextPosition_; ++position) {
      IndexRecord record = readIndex(position);
      // The numbers increase with the position: every later record lies at
      // or beyond the bound as well and stays unexpanded.
      if (!(record.ahnentafel < bound)) break;
      addParents(record);
      if (position % kProgressInterval == 0) showProgress();
    }
    temporary.commit(context_.settings.indexFile, context_.settings.pafDirectory);
  }

 private:
  static PafFiles::Names individualFileOnly(const RunSettings& settings) {
    return {.individualFile = settings.individualFile, .familyFile = "", .nameFile = ""};
  }
  static PafFiles::Names familyFileOnly(const RunSettings& settings) {
    return {.individualFile = "", .familyFile = settings.familyFile, .nameFile = ""};
  }

  // Asks for the number of generations until the index fits in the free
  // space of the directory's file system; an index of the base individual
  // alone is never refused.
  double askFittingBound(Rin baseRin) {
    IndexSizeCounter counter([this](Rin rin) { return readParents(rin); });
    for (;;) {
      double generations = askGenerations(console_);
      double bound = expansionBound(generations);
      IndexSize size = counter.count(baseRin, bound);
      if (size.records <= 1) return bound;
      std::uint64_t freeBytes = freeSpace_(directory_);
      if (size.bytes() <= usableSpace(freeBytes)) return bound;
      showTooLarge(generations, size, freeBytes, counter.findLoop(baseRin));
    }
  }

  void showTooLarge(double generations, const IndexSize& size, std::uint64_t freeBytes,
                    const std::vector<Rin>& loop) {
    console_.printAt(15, "An index of " + numberDigits(generations) + " generations would need " +
                             std::to_string(size.records) + " records,");
    console_.endLine();
    console_.printAt(15, std::to_string(size.bytes()) + " bytes; " + std::to_string(freeBytes) +
                             " bytes are free.");
    console_.endLine();
    if (!loop.empty()) {
      std::string rins = "A person is among their own ancestors: RIN " + std::to_string(loop.front());
      for (std::size_t i = 1; i < loop.size(); ++i) rins += " > " + std::to_string(loop[i]);
      console_.printAt(15, rins);
      console_.endLine();
    }
    console_.printAt(15, "The most generations that fit: " +
                             std::to_string(mostGenerationsThatFit(size, usableSpace(freeBytes))));
    console_.endLine();
  }

  // The parents as the build reads them: the individual's parents' family
  // and its husband and wife.
  Parents readParents(Rin rin) {
    const KnownParents& known = parentsOf(rin);
    return {known.father, known.mother};
  }

  // A person's parents' family and the two parents it names.
  struct KnownParents {
    bool known = false;
    Link family = 0;
    Rin father = 0;
    Rin mother = 0;
  };

  void addParents(const IndexRecord& child) {
    const KnownParents& parents = parentsOf(child.rin);
    if (parents.family == 0) return;
    if (parents.father != 0) append(IndexRecord{2 * child.ahnentafel, parents.father, parents.family});
    if (parents.mother != 0) append(IndexRecord{2 * child.ahnentafel + 1, parents.mother, parents.family});
  }

  // Read from the individual and family files the first time the person is
  // met; a person who stands in the index many times is read once. A
  // failed read leaves the person unknown, to fail again when met again.
  const KnownParents& parentsOf(Rin rin) {
    if (parents_.empty()) parents_.resize(std::size_t{1} << 16);
    KnownParents& parents = parents_[rin];
    if (parents.known) return parents;
    Link link = readIndividual(rin).parentsFamily();
    if (link != 0) {
      FamilyRecord family = families_.family(link);
      parents.father = family.husband();
      parents.mother = family.wife();
    }
    parents.family = link;
    parents.known = true;
    return parents;
  }

  IndividualRecord readIndividual(Rin rin) {
    return individuals_.individual(rin);
  }

  IndexRecord readIndex(std::int64_t position) {
    IndexRecordBytes bytes;
    atStep(step_number::kBuildReadIndex, [&] { index_->read(position, bytes); });
    return decodeIndexRecord(bytes);
  }

  void append(const IndexRecord& record) {
    IndexRecordBytes bytes = encodeIndexRecord(record);
    atStep(step_number::kBuildWriteIndex, [&] { index_->write(nextPosition_, bytes); });
    ++nextPosition_;
  }

  void showProgress() {
    console_.moveTo(6, 38);
    console_.print(kProgressSymbols[nextSymbol_]);
    console_.endLine();
    nextSymbol_ = (nextSymbol_ + 1) % kProgressSymbols.size();
  }

  SessionContext& context_;
  Console& console_;
  std::string directory_;
  const FreeSpace& freeSpace_;
  PafFiles individuals_;
  PafFiles families_;
  // The temporary index while the build runs; its records are the work
  // queue.
  RecordFile* index_ = nullptr;
  // The parents of every person met so far, by RIN: at most 65536 entries,
  // so memory stays bounded however long the index grows.
  std::vector<KnownParents> parents_;
  std::int64_t nextPosition_ = 1;
  std::size_t nextSymbol_ = 0;
};

}  // namespace

bool isTemporaryIndexName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size()) return false;
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  std::string_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void buildIndex(SessionContext& context) {
  buildIndexWithFreeSpace(context, [&context](const std::string& directory) {
    return context.files.freeSpace(directory, step_number::kBuildOpenIndex);
  });
}

void buildIndexWithFreeSpace(SessionContext& context, const FreeSpace& freeSpace) {
  // The index may still be open for the charts of an earlier round; no file
  // of this database stays open across the build.
  context.files.closeAll();
  IndexBuild build(context, freeSpace);
  build.run();
}

}  // namespace trevol
