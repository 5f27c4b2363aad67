#include "charts/descent_line_output.h"

#include "charts/descent_line_walk.h"
#include "charts/focus_file_prompt.h"
#include "charts/output_dialogue.h"
#include "charts/printer_setup.h"
#include "core/step_numbers.h"
#include "lists/output_file_names.h"
#include "lists/rin_lists.h"

namespace trevol {
namespace {

constexpr int kTitleCentre = 45;
constexpr int kLinesAfterTitleBlock = 5;

RinSaver prepareRinList(SessionContext& context, const ChartRequest& request, bool firstLine) {
  switch (request.listKind) {
    case ListKind::DescendantList:
    case ListKind::AhnentafelList: {
      StepScope scope(step_number::kChartOutputListName);
      bool announced = firstLine || request.outputs;
      if (announced && request.announcedList.claimed())
        return takeAnnouncedList(context.console, context.files, request.announcedList);
      return RinSaver(claimOutputTextFile(context.files, context.settings.pafDirectory, "DECLST"));
    }
    case ListKind::Focus:
      if (request.outputs) return RinSaver(givenFocusFile(context, *request.outputs, firstLine));
      return RinSaver(askForFocusFile(context));
    case ListKind::None: break;
  }
  return RinSaver();
}

// The chart file is named before the printer type is asked; with neither
// disk nor printer no title is asked.
const OutputPrompts kDescendantPrompts{
    .chart = ChartKind::Descendant,
    // The screen texts are kept letter for letter, as users know them.
    .destination = {1, 7, "Send output to <{D}>isk file, <{P}>rinter, <{B}oth, or <{N}>either ? ", 0},
    .destinationKeys = "DPBN",
    .printerType = {1, 15, "Is your Printer: <{D}>ot Matrix or <{L}>aser ?", 0},
    .printerTypeFirst = false,
    .chartFileStem = "DESDAT",
    .claimStep = step_number::kChartOutputFile,
    .fileAnnouncement = {1, 15, "Disk File will be ", 0},
    .title = {2, 15, "Enter Title of Chart : ", 0},
    .titleWithoutOutputs = false,
};

// With disk output alone there is no printer type, and the file begins with
// the title line.
void writeFileHead(TextFile& file, PrinterType printerType, const std::string& titleLine) {
  file.print(chartFileHeadBytes(printerSetUp(ChartKind::Descendant, printerType)));
  file.writeLine(titleLine);
  file.writeLine(" ");
}

// With the outputs given nobody is there to say the printer is ready.
void startPrinter(Console& console, bool askReady, ChartWriter& writer, PrinterType printerType,
                  const std::string& titleLine) {
  if (askReady) {
    console.endLine();
    console.printAt(15, "Press any key when printer is ready ");
    console.waitAnyKey();
  }
  sendPrinterSetUp(printerSetUp(ChartKind::Descendant, printerType), writer.printer());
  // The first empty line ends the line that carries the set-up sequences.
  for (std::string_view line :
       {std::string_view(), std::string_view(), std::string_view(titleLine), std::string_view()}) {
    writer.toPrinter(line);
  }
}

}  // namespace

std::string centredTitleLine(const std::string& title) {
  long lead = kTitleCentre - static_cast<long>(title.size() / 2);
  if (lead < 0) lead = 0;
  return std::string(static_cast<std::size_t>(lead), ' ') + title;
}

RinSaver prepareDescentLine(SessionContext& context, const ChartRequest& request, bool firstLine, ChartWriter& writer) {
  RinSaver rins = prepareRinList(context, request, firstLine);
  writer.closeChartFile();
  OutputChoice choice = askOutputs(context, writer.printer(), kDescendantPrompts, request.outputs);
  std::string titleLine = choice.titleAsked ? centredTitleLine(choice.title) : std::string();
  writer.start(std::move(choice.chartFile), choice.printerOutput, descendantPageRule());
  if (writer.chartFile()) {
    StepScope scope(writer.chartFileStep());
    writeFileHead(*writer.chartFile(), choice.printerType, titleLine);
  }
  if (writer.printerOutput()) {
    startPrinter(context.console, !request.outputs, writer, choice.printerType, titleLine);
  }
  // After the title block, also where it is not printed: the page rule
  // keeps the files on disk page by page.
  writer.setPrinterLineCount(kLinesAfterTitleBlock);
  context.console.clear();
  return rins;
}

}  // namespace trevol
