#include "index/index_build_screen.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/numbers.h"
#include "core/step_numbers.h"
#include "index/index_builder.h"
#include "index/index_replacement.h"

namespace trevol {
namespace {

constexpr int kColumn = 15;

void printBaseRinPrompt(Console& console) { console.printMarkedAt(kColumn, "Enter base {RIN}  <ENTER> IF 1 : "); }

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
  const double highest = usableHighestRin(highestRin);
  console.endLine();
  console.endLine();
  for (bool rangeShown = false;; rangeShown = true) {
    printBaseRinPrompt(console);
    std::string answer = console.readLine();
    if (answer.empty()) return 1;
    double rin = numberValue(answer);
    if (isWholeNumberIn(rin, 1, highest)) return static_cast<Rin>(rin);
    if (!rangeShown) {
      console.printAt(kColumn, baseRinRangeLine(highest));
      console.endLine();
    }
  }
}

// The number of generations asked for: the number value of the answer,
// at most 53 (said in one line when more were asked for). Without a lower
// limit: an answer of 0, 1 or no number gives the base individual alone.
double askGenerations(Console& console) {
  console.endLine();
  console.printAt(kColumn, "Enter Number of Generations ");
  double generations = numberValue(console.readLine());
  if (!(generations > kMostGenerations)) return generations;
  console.printAt(kColumn, "53 generations are the most an index can number; 53 are used.");
  console.endLine();
  return kMostGenerations;
}

void showTooLarge(Console& console, double generations, const IndexSize& size, std::uint64_t freeBytes,
                  const FreeSpaceVerdict& verdict, const std::vector<Rin>& loop) {
  console.printAt(kColumn, "An index of " + numberDigits(generations) + " generations would need " +
                               std::to_string(size.records) + " records,");
  console.endLine();
  console.printAt(kColumn, std::to_string(size.bytes()) + " bytes; " + std::to_string(freeBytes) + " bytes free, " +
                               std::to_string(verdict.keptBack) + " kept back.");
  console.endLine();
  if (!loop.empty()) {
    std::string rins = "A person is among their own ancestors: RIN " + std::to_string(loop.front());
    for (std::size_t i = 1; i < loop.size(); ++i) rins += " > " + std::to_string(loop[i]);
    console.printAt(kColumn, rins);
    console.endLine();
  }
  console.printAt(kColumn, "The most generations that fit: " + std::to_string(verdict.mostGenerationsThatFit));
  console.endLine();
}

// Asks for the number of generations until the index fits in the free
// space of the directory's file system.
double askFittingBound(Console& console, const FileSystem& files, IndexBuilder& builder, Rin base,
                       const std::string& directory) {
  for (;;) {
    double generations = askGenerations(console);
    double bound = expansionBound(generations);
    IndexSize size = builder.count(base, bound);
    if (size.records <= 1) return bound;
    std::uint64_t freeBytes = files.freeSpace(directory);
    FreeSpaceVerdict verdict = judgeFreeSpace(size, freeBytes);
    if (verdict.fits) return bound;
    showTooLarge(console, generations, size, freeBytes, verdict, builder.findLoop(base));
  }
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

// The symbol on the standby screen turns each time the builder reports.
class ProgressSymbol final : public IndexBuildObserver {
 public:
  explicit ProgressSymbol(Console& console) : console_(console) {}

  void expanded(std::int64_t) override {
    console_.moveTo(6, 38);
    console_.print(kSymbols[next_]);
    console_.endLine();
    next_ = (next_ + 1) % kSymbols.size();
  }

 private:
  static constexpr std::array<std::string_view, 4> kSymbols = {"-", "\\", "|", "/"};
  Console& console_;
  std::size_t next_ = 0;
};

}  // namespace

void buildIndex(SessionContext& context) {
  // The index may still be open for the charts of an earlier round; no file
  // of this database stays open across the build.
  context.files.closeAll();
  // The build's own step, where the builder, the new index's writer and its
  // replacement of the index file have none of their own: the temporary
  // file, the free space.
  StepScope scope(step_number::kBuildOpenIndex);
  const RunSettings& settings = context.settings;
  Console& console = context.console;
  IndexBuilder builder(context.files, settings.individualFile, settings.familyFile);
  TemporaryIndex temporary(context.files, settings.pafDirectory);
  Rin base = askBaseRin(console, builder.highestRin());
  double bound = askFittingBound(console, context.files, builder, base, settings.pafDirectory);
  showStandbyScreen(console);
  IndexWriter index(temporary.file(), step_number::kBuildWriteIndex, step_number::kBuildReadIndex);
  ProgressSymbol progress(console);
  builder.build(base, bound, index, progress);
  temporary.commit(settings.indexFile);
}

}  // namespace trevol
