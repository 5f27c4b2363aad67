#include "charts/descendant_chart.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/chart_output.h"
#include "charts/descent_line_finder.h"
#include "charts/descent_line_output.h"
#include "charts/descent_line_walk.h"
#include "charts/located_lines_screen.h"
#include "core/numbers.h"
#include "core/reenter_or_quit.h"
#include "core/step_numbers.h"
#include "index/index_file.h"
#include "paf/paf_files.h"
#include "search/search_screen.h"

namespace trevol {
namespace {

constexpr int kMessageColumn = 5;

ChartOutcome reenterOrQuit(SessionContext& context) {
  context.closeAll();
  context.console.endLine();
  showReenterOrQuit(context.console, kReenterOrQuitQuestion);
  return waitReenterOrQuit(context.console) == Reentry::Reenter ? ChartOutcome::ChooseAgain : ChartOutcome::Finished;
}

constexpr int kStandbyRow = 10;
constexpr int kStandbyColumn = 16;
constexpr std::string_view kStandbyText = "               ***  STANDBY  ***              ";

void showStandby(Console& console) {
  console.moveTo(kStandbyRow, kStandbyColumn);
  console.print(kStandbyText);
  console.endLine();
  console.showNow();
}

// The located header stands alone on the screen, without the standby
// text two rows below it.
void clearStandby(Console& console) {
  console.moveTo(kStandbyRow, kStandbyColumn);
  console.print(std::string(kStandbyText.size(), ' '));
  console.endLine();
}

// The descendant chart's files: the three PAF files and the index, opened
// afresh after the search closed everything.
struct ChartFiles {
  PafFiles paf;
  IndexReader index;

  explicit ChartFiles(SessionContext& context)
      : paf(context.files,
            PafFiles::Names{context.settings.individualFile, context.settings.familyFile, context.settings.nameFile},
            {.individual = step_number::kDescendantReadIndividual,
             .family = step_number::kDescendantReadFamily,
             .name = step_number::kDescendantReadName}),
        index(context.files, context.settings.indexFile, step_number::kDescendantReadIndex) {}
};

// The message for an ancestor and descendant that no line joins, from the
// cursor on.
void showNotFoundMessage(Console& console, const SelectedIndividual& ancestor, const SelectedIndividual& descendant) {
  console.endLine();
  console.printAt(kMessageColumn, "Either ");
  console.printBright(descendant.displayName);
  console.print(" or ");
  console.printBright(ancestor.displayName);
  console.endLine();
  console.printMarkedAt(kMessageColumn, "is{ not found in the index.}");
  console.endLine();
  console.endLine();
  console.printAt(kMessageColumn, "To be found as a descendant, both the descendant and the Ancestor ");
  console.endLine();
  console.printAt(kMessageColumn, "must be in the index.");
  console.endLine();
  console.endLine();
  console.printAt(kMessageColumn, "To find the descent lines for ");
  console.printBright(descendant.displayName);
  console.print(" create a");
  console.endLine();
  console.printAt(kMessageColumn, "new index with " + descendant.displayName);
  console.printBright(" (RIN " + printedNumber(descendant.rin) + ")");
  console.print(" as the base rin.");
  console.endLine();
}

// The one line for an ancestor who is the descendant too, from the cursor
// on: no line of descent joins a person to that same person.
void showSamePersonMessage(Console& console, const SelectedIndividual& person) {
  console.endLine();
  console.printAt(kMessageColumn, "");
  console.printBright(person.displayName);
  console.print(" is both the ancestor and the descendant.");
  console.endLine();
}

// The lines of descent charted in one go are one printer output.
void finishChart(SessionContext& context) {
  ChartPrinter(context.printer, context.errors, step_number::kDescendantPrint).finish();
  context.closeAll();
}

enum class NextLine { Another, EndOfRun };

// After the relationship sentence: offers the next line of descent when a
// remaining occurrence of the ancestor leads to the descendant. Another:
// the line's chart file is closed and the data files stay open. EndOfRun:
// every file is closed.
NextLine endDescendantLine(SessionContext& context, const ChartRequest& request, DescentLineFinder& finder,
                           ChartWriter& writer) {
  // The line's chart file is whole: closed here, where a file taken away
  // is still written again and said so, before any question.
  writer.closeChartFile();
  bool onlyOneLine = request.descent && request.descent->line != 0;
  if (onlyOneLine || !finder.hasFurtherLine()) {
    finishChart(context);
    return NextLine::EndOfRun;
  }
  if (request.descent) {
    writer.closeChartFile();
    return NextLine::Another;
  }
  // The line printed so far is on the paper while the question waits.
  if (writer.printerOutput()) writer.printer().flush();
  Console& console = context.console;
  console.endLine();
  console.endLine();
  console.print("There is another line of descent.  Do you want to print it <Y/N> : ");
  console.endLine();
  if (console.waitForChoice("YN") == 'N') {
    finishChart(context);
    return NextLine::EndOfRun;
  }
  return NextLine::Another;
}

// Charts every line the user asks for; returns where the run goes next.
// The line asked for by number: the lines before it are passed over
// uncharted.
std::optional<Occurrence> firstLineCharted(SessionContext& context, const ChartRequest& request,
                                           DescentLineFinder& finder) {
  LocatedLinesScreen screen(context.console);
  std::optional<Occurrence> occurrence = finder.selectNextCandidate(screen);
  int skipped = request.descent ? request.descent->line - 1 : 0;
  for (int i = 0; i < skipped && occurrence; ++i) {
    occurrence = finder.hasFurtherLine() ? finder.selectNextCandidate(screen) : std::nullopt;
  }
  return occurrence;
}

ChartOutcome chartLines(SessionContext& context, const ChartRequest& request, ChartFiles& files,
                        DescentLineFinder& finder, const SelectedIndividual& ancestor,
                        const SelectedIndividual& descendant, std::vector<std::string>& listFiles) {
  ChartPrinter printer(context.printer, context.errors, step_number::kDescendantPrint);
  ChartWriter writer(context.console, printer, step_number::kDescendantWriteFile);
  for (bool firstLine = true;; firstLine = false) {
    LocatedLinesScreen screen(context.console);
    std::optional<Occurrence> occurrence =
        firstLine ? firstLineCharted(context, request, finder) : finder.selectNextCandidate(screen);
    if (!occurrence) {
      if (request.descent) return ChartOutcome::NotJoined;
      showNotFoundMessage(context.console, ancestor, descendant);
      return reenterOrQuit(context);
    }
    RinSaver rins = prepareDescentLine(context, request, firstLine, writer);
    if (!rins.name().empty() && (firstLine || !request.outputs)) listFiles.push_back(rins.name());
    WalkEnd end = walkDescentLine(writer, files.paf, files.index, std::move(rins), request.printRins,
                                  DescentLineStart{occurrence->ahnentafel, descendant.rin, finder.indexAscending()});
    switch (end) {
      case WalkEnd::BrokenOff: writer.closeChartFile(); return reenterOrQuit(context);
      case WalkEnd::Finished: break;
    }
    if (endDescendantLine(context, request, finder, writer) == NextLine::EndOfRun) return ChartOutcome::Finished;
  }
}

// The two people of the chart: chosen at the search screens, or given.
struct ChartPeople {
  std::optional<SelectedIndividual> ancestor;
  std::optional<SelectedIndividual> descendant;
};

ChartPeople choosePeople(SessionContext& context, const ChartRequest& request) {
  if (request.descent) {
    return {SelectedIndividual{request.descent->ancestor, ""}, SelectedIndividual{request.descent->descendant, ""}};
  }
  ChartPeople people;
  people.ancestor = selectIndividual(context, SearchRole::Ancestor);
  if (!people.ancestor) return people;
  context.console.clear();
  people.descendant = selectIndividual(context, SearchRole::Descendant);
  return people;
}

}  // namespace

ChartResult runDescendantChart(SessionContext& context, ChartRequest given) {
  const ChartRequest request = std::move(given);
  ChartResult result{ChartOutcome::QuitProgram, {}};
  auto [ancestor, descendant] = choosePeople(context, request);
  if (!ancestor || !descendant) return result;
  if (request.descent && (descendant->rin == ancestor->rin)) {
    result.outcome = ChartOutcome::NotJoined;
    return result;
  }
  if (descendant->rin == ancestor->rin) {
    showSamePersonMessage(context.console, *descendant);
    result.outcome = reenterOrQuit(context);
    return result;
  }

  showStandby(context.console);
  context.closeAll();
  ChartFiles files = [&] {
    StepScope scope(step_number::kFinderOpenFiles);
    return ChartFiles(context);
  }();
  DescentLineFinder finder(files.index, ancestor->rin, descendant->rin);
  LocatedLinesScreen screen(context.console, [&] { clearStandby(context.console); });
  if (!finder.locateAndCount(screen)) {
    if (request.descent) {
      result.outcome = ChartOutcome::NotJoined;
      return result;
    }
    showNotFoundMessage(context.console, *ancestor, *descendant);
    result.outcome = reenterOrQuit(context);
    return result;
  }
  result.outcome = chartLines(context, request, files, finder, *ancestor, *descendant, result.listFiles);
  return result;
}

}  // namespace trevol
