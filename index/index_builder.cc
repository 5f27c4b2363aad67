#include "index/index_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string_view>

#include "index/index_file.h"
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
constexpr double kLargestGenerationExponent = 52;
// RINs are 16-bit numbers, whatever the header of the individual file says.
constexpr double kLargestRin = 65535;

void printBaseRinPrompt(Console& console) {
  console.printMarkedAt(15, "Enter base {RIN}  <ENTER> IF 1 : ");
}

// Asks until the answer is empty (RIN 1) or a whole number from 1 to the
// highest RIN of the database; a rejected answer is asked for again on the
// next line.
Rin askBaseRin(Console& console, double highestRin) {
  console.endLine();
  console.endLine();
  for (;;) {
    printBaseRinPrompt(console);
    std::string answer = console.readLine();
    if (answer.empty()) return 1;
    double rin = numberValue(answer);
    if (isWholeNumberIn(rin, 1, std::min(highestRin, kLargestRin))) return static_cast<Rin>(rin);
  }
}

// The bound below which an Ahnentafel number is expanded: 2 to the power
// (answer - 1), the exponent at most 52 and without a lower limit, so that
// an answer of 0, 1 or no number expands nobody.
double askExpansionBound(Console& console) {
  console.endLine();
  console.printAt(15, "Enter Number of Generations ");
  double exponent = numberValue(console.readLine()) - 1;
  return std::exp2(std::min(exponent, kLargestGenerationExponent));
}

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
  explicit IndexBuild(SessionContext& context)
      : console_(context.console),
        individuals_(context.files, individualFileOnly(context.settings), step_number::kBuildOpenIndividuals,
                     {.individual = step_number::kBuildReadIndividual}),
        families_(context.files, familyFileOnly(context.settings), step_number::kBuildOpenFamilies,
                  {.family = step_number::kBuildReadFamily}),
        index_(context.files.openRecordFile(context.settings.indexFile, kIndexRecordLength,
                                            Access::ReadWrite, step_number::kBuildOpenIndex)) {
    atStep(step_number::kBuildOpenIndex, [&] { index_->truncate(); });
  }

  void run() {
    Rin baseRin = askBaseRin(console_, individuals_.highestRin());
    double bound = askExpansionBound(console_);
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
    atStep(step_number::kBuildWriteIndex, [&] { index_->close(); });
  }

 private:
  static PafFiles::Names individualFileOnly(const RunSettings& settings) {
    return {.individualFile = settings.individualFile, .familyFile = "", .nameFile = ""};
  }
  static PafFiles::Names familyFileOnly(const RunSettings& settings) {
    return {.individualFile = "", .familyFile = settings.familyFile, .nameFile = ""};
  }

  void addParents(const IndexRecord& child) {
    Link parents = readIndividual(child.rin).parentsFamily();
    if (parents == 0) return;
    FamilyRecord family = families_.family(parents);
    if (family.husband() != 0) append(IndexRecord{2 * child.ahnentafel, family.husband(), parents});
    if (family.wife() != 0) append(IndexRecord{2 * child.ahnentafel + 1, family.wife(), parents});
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

  Console& console_;
  PafFiles individuals_;
  PafFiles families_;
  std::unique_ptr<RecordFile> index_;
  std::int64_t nextPosition_ = 1;
  std::size_t nextSymbol_ = 0;
};

}  // namespace

void buildIndex(SessionContext& context) {
  // The index may still be open for the charts of an earlier round; no file
  // of this database stays open across the build.
  context.files.closeAll();
  IndexBuild build(context);
  build.run();
}

}  // namespace trevol
