#include "charts/ahnentafel_chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/chart_output.h"
#include "charts/chart_trailer.h"
#include "charts/focus_file_prompt.h"
#include "charts/output_dialogue.h"
#include "charts/person_entry.h"
#include "charts/printer_setup.h"
#include "core/numbers.h"
#include "core/step_numbers.h"
#include "index/index_file.h"
#include "lists/rin_lists.h"
#include "paf/paf_files.h"
#include "platform/key_decoder.h"

namespace trevol {
namespace {

// The lines of the chart: generation headers, the lines of one ancestor's
// entry, and the page line of the printer.

constexpr std::size_t kHeaderLeadingPlus = 31;
constexpr std::size_t kHeaderTrailingPlus = 36;
constexpr std::size_t kLabelField = 5;
// Printer and chart file take the full 84-character header; the screen
// takes its characters 3 to 81, so that it fits the 80-column screen.
constexpr std::size_t kScreenHeaderStart = 2;
constexpr std::size_t kScreenHeaderLength = 79;
constexpr std::size_t kTitleIndent = 30;
constexpr std::size_t kPageLineIndent = 60;
// The second line's labels line up under the names of the main lines.
constexpr std::string_view kDeathLabel = "                     d:";
constexpr std::string_view kBurialLabel = "                     bu:";

// The printer pages of the chart: a break follows the entry during which
// the line counter passes the limit of the printer type.
constexpr int kDotMatrixPageLines = 68;
constexpr int kLaserPageLines = 72;
// The line counter after the title block and after a page break.
constexpr int kLinesAfterTitleBlock = 7;
constexpr int kLinesAfterPageBreak = 3;
// The texts the name cache makes room for, for each entry of the index: the
// people of a chart share most of their surnames and places, so a small
// chart needs far fewer than the twenty texts a person can name.
constexpr std::int64_t kTextsCachedPerEntry = 4;
constexpr int kFirstNumberedPage = 2;

enum class RinDisplay { Hidden, Shown };

// 31 plus signs, " Generation ", the generation label left-justified in a
// field of 5, 36 plus signs.
std::string generationHeader(int generation) {
  std::string label = numberWithSignPosition(generation).substr(0, kLabelField);
  label.resize(kLabelField, ' ');
  std::string header(kHeaderLeadingPlus, '+');
  header += " Generation ";
  header += label;
  header.append(kHeaderTrailingPlus, '+');
  return header;
}

std::string screenGenerationHeader(int generation) {
  return generationHeader(generation).substr(kScreenHeaderStart, kScreenHeaderLength);
}

// 30 spaces, then the chart name.
std::string titleLine(std::string_view chartName) { return std::string(kTitleIndent, ' ') + std::string(chartName); }

// " (143)" when RINs are shown, otherwise empty.
std::string rinText(RinDisplay display, Rin rin) {
  switch (display) {
    case RinDisplay::Hidden: return "";
    case RinDisplay::Shown: return " (" + numberDigits(rin) + ")";
  }
  return "";
}

// The label, the event's date, a space and its place, appended to `text`
// piece by piece.
void appendEvent(std::string& text, std::string_view label, const EventTexts& event) {
  const auto& place = event.place;
  appendTexts(text, {label, event.date, " ", place[0], place[1], place[2], place[3]});
}

// The death (or, without a death date, the burial); nothing when the
// person has neither.
std::optional<std::string> secondLine(const PersonEntry& person) {
  std::string line;
  if (!person.death.date.empty()) {
    appendEvent(line, kDeathLabel, person.death);
  } else if (!person.burial.date.empty()) {
    appendEvent(line, kBurialLabel, person.burial);
  } else {
    return std::nullopt;
  }
  return line;
}

// The lines of one listed ancestor apart from the Ahnentafel number: they
// depend on the person alone, so a person who stands in the index under
// several numbers has the same lines under each.
struct PersonLines {
  // Two spaces, the name, the RIN text, then the birth (or, without a birth
  // date, the christening).
  std::string_view afterNumber;
  std::optional<std::string_view> second;
};

// Appends the person's part of the main line to `texts`.
void appendAfterNumber(const PersonEntry& person, std::string_view rin, std::string& texts) {
  appendTexts(texts, {"  ", person.surname, person.given1, person.given2, person.given3, rin});
  if (!person.birth.date.empty()) {
    appendEvent(texts, " b:", person.birth);
  } else if (!person.christening.date.empty()) {
    appendEvent(texts, " ch:", person.christening);
  }
}

// The main line: the Ahnentafel number with its sign position and every
// digit, then the person's part of the line; built into `line`, whose
// storage is reused from entry to entry (assigned, not moved in).
void buildMainLine(double number, const PersonLines& person, std::string& line) {
  assignNumberWithSignPosition(number, line);
  line += person.afterNumber;
}

// Where a listed person's lines stand in the chart's text of every person's
// lines; a person not listed yet has no main line (every main line holds
// at least its two leading spaces).
struct PersonLinesAt {
  static constexpr std::uint32_t kNoSecondLine = std::numeric_limits<std::uint32_t>::max();

  std::uint32_t start = 0;
  std::uint32_t afterNumberLength = 0;
  std::uint32_t secondLength = kNoSecondLine;

  bool known() const { return afterNumberLength > 0; }
};

// The base individual's spouse: the name, the RIN text, the birth date and
// the first three pieces of the birth place, with no christening in its
// place.
std::string spouseLine(const PersonEntry& spouse, std::string_view rin) {
  const auto& place = spouse.birth.place;
  return joinTexts(
      {"    Spouse: ", spouse.nameText(), rin, "  b:", spouse.birth.date, " ", place[0], place[1], place[2]});
}

// 60 spaces, "Page " and the page number as a printed number.
std::string pageLine(int page) { return std::string(kPageLineIndent, ' ') + "Page " + printedNumber(page); }

constexpr int kDestinationColumn = 10;
constexpr int kPrinterTypeColumn = 15;
constexpr std::string_view kChartFileStem = "AHNTAF";
constexpr std::string_view kDefaultChartName = chartKindName(ChartKind::Ahnentafel);
constexpr double kBaseIndividualNumber = 1;

// The lowest Ahnentafel number beyond generation g: 2 to the power g, exact
// in the double for every generation an index holds.
double generationBound(int generation) { return std::ldexp(1.0, generation); }

RinDisplay rinDisplayOf(const ChartRequest& request) {
  return request.printRins ? RinDisplay::Shown : RinDisplay::Hidden;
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
      .lastLine = type == PrinterType::Laser ? kLaserPageLines : kDotMatrixPageLines,
      .countAfterBreak = kLinesAfterPageBreak,
      .head =
          [](int page) {
            return std::vector<std::string>{"", pageLine(page), ""};
          },
      .firstPageNumber = kFirstNumberedPage,
  };
}

// One run of the chart. Every run starts with all outputs off, so nothing
// of an earlier chart of the session carries over.
class AhnentafelChart {
 public:
  AhnentafelChart(SessionContext& context, ChartRequest request, const IndexReader* index);

  ChartResult run();

 private:
  void openPafFiles();
  void askOutputs();
  void setUpPrinter();
  void writeTitleBlock();
  void listIndex();
  void startNextGeneration();
  // Lists one index record: saves its RIN, writes its main line and second
  // line (and, for the base individual, the spouse's), and pages the
  // printer.
  void printAhnentafelEntry(const IndexRecord& record);

  PersonLines linesOf(Rin rin);
  // Returns false when the base individual's family names no spouse: such
  // an entry ends without a paging check.
  bool printSpouse(const IndividualRecord& base, Link family);
  void writeEntryLines(std::string_view first, std::optional<std::string_view> second);

  SessionContext& context_;
  const ChartRequest request_;
  // The index given to the chart; null when it opens its own.
  const IndexReader* givenIndex_;
  ChartPrinter printer_;
  ChartWriter writer_;
  PrinterType printerType_ = PrinterType::None;
  std::string titleLine_;
  int generation_ = 1;
  // The lowest Ahnentafel number beyond the current generation.
  double beyondGeneration_;
  RinDisplay rinDisplay_;
  std::unique_ptr<PafFiles> paf_;
  // The RIN list or focus file, from the start of the chart to the end of
  // the listing.
  std::optional<RinSaver> rins_;
  // The lines of every person listed so far, by RIN, so that a person who
  // stands in the index many times is read and assembled once. There are
  // at most kRinCount RINs, so this stays bounded however long the index is;
  // sized by the database's highest RIN. The texts stand one after another
  // in one string: an entry reads its person's lines from one place, and
  // the chart holds no allocation per person.
  std::vector<PersonLinesAt> personLines_;
  std::string personTexts_;
  // The name and place texts the people share, read once each; sized by
  // the name file and the index once they are open.
  std::optional<NameTextCache> nameTexts_;
  // The main line being written, kept to spare an allocation per entry.
  std::string mainLine_;
};

}  // namespace

ChartResult runAhnentafelChart(SessionContext& context, ChartRequest request) {
  AhnentafelChart chart(context, std::move(request), nullptr);
  return chart.run();
}

ChartResult runAhnentafelChart(SessionContext& context, ChartRequest request, const IndexReader& index) {
  AhnentafelChart chart(context, std::move(request), &index);
  return chart.run();
}

AhnentafelChart::AhnentafelChart(SessionContext& context, ChartRequest request, const IndexReader* index)
    : context_(context),
      request_(std::move(request)),
      givenIndex_(index),
      printer_(context.printer, context.errors, step_number::kAhnentafelPrint),
      writer_(context.console, printer_, step_number::kAhnentafelChartFile),
      beyondGeneration_(generationBound(generation_)),
      rinDisplay_(rinDisplayOf(request_)) {}

ChartResult AhnentafelChart::run() {
  context_.console.clear();
  switch (request_.listKind) {
    case ListKind::Focus:
      if (request_.outputs) {
        rins_.emplace(givenFocusFile(context_, *request_.outputs, true));
      } else {
        rins_.emplace(askForFocusFile(context_));
      }
      break;
    case ListKind::AhnentafelList:
    case ListKind::DescendantList: {
      StepScope scope(step_number::kAppendRin);
      rins_.emplace(takeAnnouncedList(context_.console, context_.files, request_.announcedList));
      break;
    }
    case ListKind::None: rins_.emplace(); break;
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
  paf_ = std::make_unique<PafFiles>(context_.files,
                                    PafFiles::Names{context_.settings.individualFile, "", context_.settings.nameFile},
                                    PafFiles::ReadSteps{.individual = step_number::kAhnentafelReadIndividual,
                                                        .name = step_number::kAhnentafelReadName});
}

void AhnentafelChart::askOutputs() {
  OutputChoice choice = ::trevol::askOutputs(context_, printer_, kAhnentafelPrompts, request_.outputs);
  printerType_ = choice.printerType;
  writer_.start(std::move(choice.chartFile), choice.printerOutput, pageRuleFor(printerType_));
  context_.console.clear();
  titleLine_ = titleLine(choice.title.empty() ? std::string(kDefaultChartName) : choice.title);
}

void AhnentafelChart::setUpPrinter() {
  if (!writer_.printerOutput()) return;
  sendPrinterSetUp(printerSetUp(ChartKind::Ahnentafel, printerType_), printer_);
}

void AhnentafelChart::writeTitleBlock() {
  std::string header = generationHeader(generation_);
  // The first empty line ends the line that carries the set-up sequences.
  for (std::string_view line : {std::string_view(), std::string_view(), std::string_view(),
                                std::string_view(titleLine_), std::string_view(), std::string_view(header)}) {
    writer_.toPrinter(line);
  }
  writer_.setPrinterLineCount(kLinesAfterTitleBlock);
  writer_.toChartFile(titleLine_);
  writer_.toChartFile("");
  writer_.toChartFile(header);
  Console& console = context_.console;
  console.printLine(titleLine_);
  console.printLine("");
  console.printLine(screenGenerationHeader(generation_));
}

void AhnentafelChart::listIndex() {
  std::optional<IndexReader> opened;
  if (!givenIndex_) {
    StepScope scope(step_number::kAhnentafelOpenFiles);
    opened.emplace(context_.files, context_.settings.indexFile);
  }
  const IndexReader& index = givenIndex_ ? *givenIndex_ : *opened;
  std::int64_t count = index.recordCount();
  nameTexts_.emplace(std::min(paf_->nameRecordCount(), kTextsCachedPerEntry * count));
  for (std::int64_t i = 1; i <= count; ++i) {
    IndexRecord record = [&] {
      StepScope scope(step_number::kAhnentafelReadIndex);
      return index.read(i);
    }();
    // An index that is not ours may hold numbers that name no ancestor: the
    // chart goes on without such a record.
    if (!isWholeNumberIn(record.ahnentafel, 1, kLargestAhnentafelNumber)) continue;
    if (request_.generations > 0 && record.ahnentafel >= generationBound(request_.generations)) break;
    if (record.ahnentafel >= beyondGeneration_) startNextGeneration();
    if (record.ahnentafel < beyondGeneration_) printAhnentafelEntry(record);
  }
  writer_.closeList(*rins_);
}

void AhnentafelChart::startNextGeneration() {
  ++generation_;
  beyondGeneration_ = generationBound(generation_);
  context_.console.printLine("");
  context_.console.printLine(screenGenerationHeader(generation_));
  std::string header = generationHeader(generation_);
  writer_.toPrinter("");
  writer_.toPrinter(header);
  // The empty line before the header is not counted.
  writer_.addToPrinterLineCount(1);
  writer_.toChartFile("");
  writer_.toChartFile(header);
}

void AhnentafelChart::printAhnentafelEntry(const IndexRecord& record) {
  rins_->save(record.rin);
  PersonLines person = linesOf(record.rin);
  buildMainLine(record.ahnentafel, person, mainLine_);
  writeEntryLines(mainLine_, person.second);
  if (record.ahnentafel == kBaseIndividualNumber && record.family > 0 &&
      !printSpouse(paf_->individual(record.rin), record.family)) {
    return;
  }
  writer_.breakPageIfFull(*rins_);
}

PersonLines AhnentafelChart::linesOf(Rin rin) {
  if (rin >= personLines_.size())
    personLines_.resize(std::max<std::size_t>(paf_->rinTableSize(), std::size_t{rin} + 1));
  PersonLinesAt& at = personLines_[rin];
  if (!at.known()) {
    PersonEntry person = assemblePersonEntry(*paf_, paf_->individual(rin), &*nameTexts_);
    at.start = static_cast<std::uint32_t>(personTexts_.size());
    appendAfterNumber(person, rinText(rinDisplay_, rin), personTexts_);
    at.afterNumberLength = static_cast<std::uint32_t>(personTexts_.size() - at.start);
    if (std::optional<std::string> second = secondLine(person)) {
      at.secondLength = static_cast<std::uint32_t>(second->size());
      personTexts_ += *second;
    }
  }
  std::string_view texts(personTexts_);
  PersonLines lines{texts.substr(at.start, at.afterNumberLength), std::nullopt};
  if (at.secondLength != PersonLinesAt::kNoSecondLine) {
    lines.second = texts.substr(at.start + at.afterNumberLength, at.secondLength);
  }
  return lines;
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
  PersonEntry spouse = assemblePersonEntry(*paf_, paf_->individual(spouseRin), &*nameTexts_);
  std::optional<std::string> second = secondLine(spouse);
  writeEntryLines(spouseLine(spouse, rinText(rinDisplay_, spouseRin)),
                  second ? std::optional<std::string_view>(*second) : std::nullopt);
  return true;
}

void AhnentafelChart::writeEntryLines(std::string_view first, std::optional<std::string_view> second) {
  Console& console = context_.console;
  console.printLine(first);
  writer_.toChartFile(first);
  if (second) writer_.toChartFile(*second);
  if (second) console.printLine(*second);
  writer_.printerLine(first);
  if (second) writer_.printerLine(*second);
}

}  // namespace trevol
