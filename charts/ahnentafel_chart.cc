#include "charts/ahnentafel_chart.h"

#include <cmath>
#include <cstdint>

#include "charts/chart_trailer.h"
#include "charts/printer_codes.h"
#include "charts/printer_setup.h"
#include "lists/output_file_names.h"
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

ahnentafel::RinDisplay rinDisplayOf(const RunSettings& settings) {
  return settings.printRins ? ahnentafel::RinDisplay::Shown : ahnentafel::RinDisplay::Hidden;
}

}  // namespace

ChartOutcome runAhnentafelChart(SessionContext& context) {
  AhnentafelChart chart(context);
  return chart.run();
}

AhnentafelChart::AhnentafelChart(SessionContext& context)
    : context_(context),
      printer_(context.printer, context.errors, step_number::kAhnentafelPrint),
      beyondGeneration_(generationBound(generation_)),
      rinDisplay_(rinDisplayOf(context.settings)) {}

ChartOutcome AhnentafelChart::run() {
  context_.console.clear();
  if (context_.settings.listKind == ListKind::Focus) createFocusFile(context_);
  askDestination();
  if (output_.printerOutput) askPrinterType();
  if (output_.diskOutput) createChartFile();
  askChartName();

  paf_ = std::make_unique<PafFiles>(
      context_.files,
      PafFiles::Names{context_.settings.individualFile, "", context_.settings.nameFile},
      step_number::kAhnentafelOpenFiles,
      PafFiles::ReadSteps{.individual = step_number::kAhnentafelReadIndividual,
                          .name = step_number::kAhnentafelReadName});
  setUpPrinter();
  writeTitleBlock();
  listIndex();
  writeChartTrailer(output_, printer_, context_.console);
  paf_.reset();
  printer_.finish();
  return ChartOutcome::Finished;
}

void AhnentafelChart::askDestination() {
  Console& console = context_.console;
  console.endLine();
  console.endLine();
  console.printMarkedAt(kDestinationColumn, "Output to <{P}>rinter, <{D}>isk file, <{B}>oth, or <{N}>either ? ");
  console.endLine();
  switch (console.waitForChoice("PDBN")) {
    case 'P':
      output_.printerOutput = true;
      break;
    case 'D':
      output_.diskOutput = true;
      break;
    case 'B':
      output_.printerOutput = true;
      output_.diskOutput = true;
      break;
    case 'N':  // the screen alone
      break;
  }
}

void AhnentafelChart::askPrinterType() {
  Console& console = context_.console;
  console.printMarkedAt(kPrinterTypeColumn, "Is your Printer: <{D}>ot Matrix or <{L}>aser ?");
  console.endLine();
  output_.printerType = console.waitForChoice("DL") == 'D' ? PrinterType::DotMatrix : PrinterType::Laser;
  // The printer is first reached by the first bytes sent to it: a fault
  // there loses those bytes, as it loses any later line.
  sendTypeChoiceCodes(printerSetUp(ChartKind::Ahnentafel, output_.printerType), printer_);
}

void AhnentafelChart::createChartFile() {
  Console& console = context_.console;
  output_.chartFile = claimOutputTextFile(context_.files, context_.settings.pafDirectory, kChartFileStem,
                                          step_number::kPickOutputName, step_number::kAhnentafelChartFile);
  output_.chartFileName = output_.chartFile->path();
  console.endLine();
  console.print("     Your disk file will be ");
  console.printBright(screenTextOfTyped(output_.chartFileName));
  console.endLine();
}

void AhnentafelChart::askChartName() {
  Console& console = context_.console;
  console.endLine();
  console.print("     Enter the name for your chart ");
  chartName_ = console.readLine();
  console.clear();
  if (chartName_.empty()) chartName_ = kDefaultChartName;
  output_.titleLine = ahnentafel::titleLine(chartName_);
}

void AhnentafelChart::setUpPrinter() {
  if (!output_.printerOutput) return;
  sendPrinterSetUp(printerSetUp(ChartKind::Ahnentafel, output_.printerType), printer_);
}

void AhnentafelChart::writeTitleBlock() {
  std::string header = ahnentafel::generationHeader(generation_);
  if (output_.printerOutput) {
    // The first empty line ends the line that carries the set-up sequences.
    printer_.emptyLine();
    printer_.emptyLine();
    printer_.emptyLine();
    printer_.writeLine(output_.titleLine);
    printer_.emptyLine();
    printer_.writeLine(header);
    output_.printerLineCounter = ahnentafel::kLinesAfterTitleBlock;
  }
  toChartFile(output_.titleLine);
  toChartFile("");
  toChartFile(header);
  toScreen(output_.titleLine);
  toScreen("");
  toScreen(ahnentafel::screenGenerationHeader(generation_));
}

void AhnentafelChart::listIndex() {
  IndexReader index(context_.files, context_.settings.indexFile, step_number::kAhnentafelOpenFiles,
                    step_number::kAhnentafelReadIndex);
  rins_.emplace(context_.files, context_.settings);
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
  toScreen("");
  toScreen(ahnentafel::screenGenerationHeader(generation_));
  std::string header = ahnentafel::generationHeader(generation_);
  if (output_.printerOutput) {
    printer_.emptyLine();
    printer_.writeLine(header);
    // The empty line before the header is not counted.
    output_.printerLineCounter += 1;
  }
  toChartFile("");
  toChartFile(header);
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
  checkPage();
}

const ahnentafel::PersonLines& AhnentafelChart::linesOf(Rin rin) {
  if (personLines_.empty()) personLines_.resize(std::size_t{1} << 16);
  std::unique_ptr<ahnentafel::PersonLines>& known = personLines_[rin];
  if (!known) {
    PersonEntry person = assemblePersonEntry(*paf_, paf_->individual(rin));
    known = std::make_unique<ahnentafel::PersonLines>(
        ahnentafel::personLines(person, ahnentafel::rinText(rinDisplay_, rin)));
  }
  return *known;
}

bool AhnentafelChart::printSpouse(const IndividualRecord& base, Link family) {
  // The family file is opened for the base individual's marriage alone, and
  // read in the same step.
  FamilyRecord marriage =
      PafFiles(context_.files, PafFiles::Names{"", context_.settings.familyFile, ""},
               step_number::kAhnentafelReadFamily)
          .family(family);
  Rin spouseRin = base.sex() == 'M' ? marriage.wife() : marriage.husband();
  if (spouseRin == 0) return false;
  PersonEntry spouse = assemblePersonEntry(*paf_, paf_->individual(spouseRin));
  writeEntryLines(ahnentafel::spouseLine(spouse, ahnentafel::rinText(rinDisplay_, spouseRin)),
                  ahnentafel::secondLine(spouse));
  return true;
}

void AhnentafelChart::writeEntryLines(std::string_view first, const std::optional<std::string>& second) {
  toScreen(first);
  toChartFile(first);
  if (second) toChartFile(*second);
  if (second) toScreen(*second);
  toPrinter(first);
  if (second) toPrinter(*second);
}

void AhnentafelChart::checkPage() {
  bool full = false;
  switch (output_.printerType) {
    case PrinterType::None:
      return;
    case PrinterType::DotMatrix:
      full = output_.printerLineCounter > ahnentafel::kDotMatrixPageLines;
      break;
    case PrinterType::Laser:
      full = output_.printerLineCounter > ahnentafel::kLaserPageLines;
      break;
  }
  if (!full) return;
  printer_.writeLine(printer_codes::kFormFeed);
  printer_.emptyLine();
  printer_.writeLine(ahnentafel::pageLine(pageNumber_));
  printer_.emptyLine();
  output_.printerLineCounter = ahnentafel::kLinesAfterPageBreak;
  ++pageNumber_;
}

void AhnentafelChart::toScreen(std::string_view line) { context_.console.printLine(line); }

void AhnentafelChart::toChartFile(std::string_view line) { writeToChartFile(output_, line); }

void AhnentafelChart::toPrinter(std::string_view line) { printCountedLine(output_, printer_, line); }

}  // namespace trevol
