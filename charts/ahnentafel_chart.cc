#include "charts/ahnentafel_chart.h"

#include <cmath>
#include <cstdint>

#include "charts/chart_trailer.h"
#include "charts/focus_file_prompt.h"
#include "charts/output_dialogue.h"
#include "charts/printer_setup.h"
#include "lists/rin_lists.h"
#include "core/step_numbers.h"
#include "core/numbers.h"
#include "platform/key_decoder.h"

namespace trevol {
namespace {

constexpr int kDestinationColumn = 10;
constexpr int kPrinterTypeColumn = 15;
constexpr std::string_view kChartFileStem = "AHNTAF";
constexpr std::string_view kDefaultChartName = "AHNENTAFEL CHART";
constexpr double kBaseIndividualNumber = 1;
// Every Ahnentafel number of an index is a whole number below 2 to the
// power 53, exact in the double.
constexpr double kLargestAhnentafelNumber = 9007199254740991;  // 2^53 - 1

// The lowest Ahnentafel number beyond generation g: 2 to the power g, exact
// in the double for every generation an index holds.
double generationBound(int generation) { return std::ldexp(1.0, generation); }

ahnentafel::RinDisplay rinDisplayOf(const ChartRequest& request) {
  return request.printRins ? ahnentafel::RinDisplay::Shown : ahnentafel::RinDisplay::Hidden;
}

// The printer type is asked before the chart file is named, and the chart
// name is asked whatever the destination.
const OutputPrompts kAhnentafelPrompts{
    .chart = ChartKind::Ahnentafel,
    .destination = {2, kDestinationColumn, "Output to <{P}>rinter, <{D}>isk file, <{B}>oth, or <{N}>either ? ", 1},
    .destinationKeys = "PDBN",
    .printerType = {0, kPrinterTypeColumn, "Is your Printer: <{D}>ot Matrix or <{L}>aser ?", 1},
    .printerTypeFirst = true,
    .chartFileStem = kChartFileStem,
    .claimStep = step_number::kPickOutputName,
    .fileAnnouncement = {1, 1, "     Your disk file will be ", 0},
    .title = {1, 1, "     Enter the name for your chart ", 0},
    .titleWithoutOutputs = true,
};

// A page ends after the entry during which the counter passes the page's
// lines; the next begins with its number.
PageRule pageRuleFor(PrinterType type) {
  return PageRule{
      .lastLine = type == PrinterType::Laser ? ahnentafel::kLaserPageLines : ahnentafel::kDotMatrixPageLines,
      .countAfterBreak = ahnentafel::kLinesAfterPageBreak,
      .head = [](int page) { return std::vector<std::string>{"", ahnentafel::pageLine(page), ""}; },
      .firstPageNumber = ahnentafel::kFirstNumberedPage,
  };
}

}  // namespace

ChartResult runAhnentafelChart(SessionContext& context, ChartRequest request) {
  AhnentafelChart chart(context, std::move(request));
  return chart.run();
}

AhnentafelChart::AhnentafelChart(SessionContext& context, ChartRequest request)
    : context_(context),
      request_(std::move(request)),
      printer_(context.printer, context.errors, step_number::kAhnentafelPrint),
      writer_(context.console, printer_, step_number::kAhnentafelChartFile),
      beyondGeneration_(generationBound(generation_)),
      rinDisplay_(rinDisplayOf(request_)) {}

ChartResult AhnentafelChart::run() {
  context_.console.clear();
  switch (request_.listKind) {
    case ListKind::Focus:
      rins_.emplace(askForFocusFile(context_));
      break;
    case ListKind::AhnentafelList:
    case ListKind::DescendantList: {
      StepScope scope(step_number::kAppendRin);
      rins_.emplace(request_.announcedList.take(context_.files));
      break;
    }
    case ListKind::None:
      rins_.emplace();
      break;
  }
  ChartResult result{ChartOutcome::Finished, {}};
  if (!rins_->name().empty()) result.listFiles.push_back(rins_->name());
  askOutputs();

  openPafFiles();
  setUpPrinter();
  writeTitleBlock();
  listIndex();
  writeChartTrailer(writer_);
  paf_.reset();
  printer_.finish();
  return result;
}

void AhnentafelChart::openPafFiles() {
  StepScope scope(step_number::kAhnentafelOpenFiles);
  paf_ = std::make_unique<PafFiles>(
      context_.files, PafFiles::Names{context_.settings.individualFile, "", context_.settings.nameFile},
      PafFiles::ReadSteps{.individual = step_number::kAhnentafelReadIndividual,
                          .name = step_number::kAhnentafelReadName});
}

void AhnentafelChart::askOutputs() {
  OutputChoice choice = ::trevol::askOutputs(context_, printer_, kAhnentafelPrompts);
  printerType_ = choice.printerType;
  writer_.start(std::move(choice.chartFile), choice.printerOutput, pageRuleFor(printerType_));
  context_.console.clear();
  titleLine_ = ahnentafel::titleLine(choice.title.empty() ? std::string(kDefaultChartName) : choice.title);
}

void AhnentafelChart::setUpPrinter() {
  if (!writer_.printerOutput()) return;
  sendPrinterSetUp(printerSetUp(ChartKind::Ahnentafel, printerType_), printer_);
}

void AhnentafelChart::writeTitleBlock() {
  std::string header = ahnentafel::generationHeader(generation_);
  // The first empty line ends the line that carries the set-up sequences.
  for (std::string_view line : {std::string_view(), std::string_view(), std::string_view(),
                                std::string_view(titleLine_), std::string_view(), std::string_view(header)}) {
    writer_.toPrinter(line);
  }
  writer_.setPrinterLineCount(ahnentafel::kLinesAfterTitleBlock);
  writer_.toChartFile(titleLine_);
  writer_.toChartFile("");
  writer_.toChartFile(header);
  Console& console = context_.console;
  console.printLine(titleLine_);
  console.printLine("");
  console.printLine(ahnentafel::screenGenerationHeader(generation_));
}

void AhnentafelChart::listIndex() {
  IndexReader index = [&] {
    StepScope scope(step_number::kAhnentafelOpenFiles);
    return IndexReader(context_.files, context_.settings.indexFile, step_number::kAhnentafelReadIndex);
  }();
  std::int64_t count = index.recordCount();
  for (std::int64_t i = 1; i <= count; ++i) {
    IndexRecord record = index.read(i);
    // An index that is not ours may hold numbers that name no ancestor: the
    // chart goes on without such a record.
    if (!isWholeNumberIn(record.ahnentafel, 1, kLargestAhnentafelNumber)) continue;
    if (record.ahnentafel >= beyondGeneration_) startNextGeneration();
    if (record.ahnentafel < beyondGeneration_) printAhnentafelEntry(record);
  }
  rins_->close();
}

void AhnentafelChart::startNextGeneration() {
  ++generation_;
  beyondGeneration_ = generationBound(generation_);
  context_.console.printLine("");
  context_.console.printLine(ahnentafel::screenGenerationHeader(generation_));
  std::string header = ahnentafel::generationHeader(generation_);
  writer_.toPrinter("");
  writer_.toPrinter(header);
  // The empty line before the header is not counted.
  if (writer_.printerOutput()) writer_.addToPrinterLineCount(1);
  writer_.toChartFile("");
  writer_.toChartFile(header);
}

void AhnentafelChart::printAhnentafelEntry(const IndexRecord& record) {
  rins_->save(record.rin);
  const ahnentafel::PersonLines& person = linesOf(record.rin);
  ahnentafel::buildMainLine(record.ahnentafel, person, mainLine_);
  writeEntryLines(mainLine_, person.second);
  if (record.ahnentafel == kBaseIndividualNumber && record.family > 0 &&
      !printSpouse(paf_->individual(record.rin), record.family)) {
    return;
  }
  writer_.breakPageIfFull();
}

const ahnentafel::PersonLines& AhnentafelChart::linesOf(Rin rin) {
  if (personLines_.empty()) personLines_.resize(std::size_t{1} << 16);
  std::unique_ptr<ahnentafel::PersonLines>& known = personLines_[rin];
  if (!known) {
    PersonEntry person = assemblePersonEntry(*paf_, paf_->individual(rin), &nameTexts_);
    known = std::make_unique<ahnentafel::PersonLines>(
        ahnentafel::personLines(person, ahnentafel::rinText(rinDisplay_, rin)));
  }
  return *known;
}

bool AhnentafelChart::printSpouse(const IndividualRecord& base, Link family) {
  // The family file is opened for the base individual's marriage alone, and
  // read in the same step.
  FamilyRecord marriage = [&] {
    StepScope scope(step_number::kAhnentafelReadFamily);
    PafFiles families(context_.files, PafFiles::Names{"", context_.settings.familyFile, ""});
    return families.family(family);
  }();
  Rin spouseRin = base.sex() == 'M' ? marriage.wife() : marriage.husband();
  if (spouseRin == 0) return false;
  PersonEntry spouse = assemblePersonEntry(*paf_, paf_->individual(spouseRin), &nameTexts_);
  writeEntryLines(ahnentafel::spouseLine(spouse, ahnentafel::rinText(rinDisplay_, spouseRin)),
                  ahnentafel::secondLine(spouse));
  return true;
}

void AhnentafelChart::writeEntryLines(std::string_view first, const std::optional<std::string>& second) {
  Console& console = context_.console;
  console.printLine(first);
  writer_.toChartFile(first);
  if (second) writer_.toChartFile(*second);
  if (second) console.printLine(*second);
  writer_.printerLine(first);
  if (second) writer_.printerLine(*second);
}

}  // namespace trevol
