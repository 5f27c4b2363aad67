/*
 * Settles where a chart goes and returns the answer as one OutputChoice, which the helpers fill in
 * step by step. askOutputs either puts the questions on the console or, when answers are handed
 * in, passes them to givenOutputs and asks nothing. On both paths a chart for the printer goes
 * through startChart, then the codes of the printer type, then nameChart. nameChart has to come
 * last because printedChart reads the chart file and the title from the choice.
 */
#include "charts/output_dialogue.h"

#include "charts/printer_setup.h"
#include "lists/output_file_names.h"
#include "platform/cp437.h"
#include "platform/key_decoder.h"

namespace trevol {
namespace {

void endLines(Console& console, int count) {
  for (int i = 0; i < count; ++i) console.endLine();
}

void showPrompt(Console& console, const Prompt& prompt) {
  endLines(console, prompt.endLinesBefore);
  console.printMarkedAt(prompt.column, prompt.text);
  endLines(console, prompt.endLinesAfter);
}

void askPrinterType(SessionContext& context, ChartPrinter& printer, const OutputPrompts& prompts,
                    OutputChoice& choice) {
  showPrompt(context.console, prompts.printerType);
  // An answer other than D counts as laser, so a third printer type would need its own case here.
  choice.printerType = context.console.waitForChoice("DL") == 'D' ? PrinterType::DotMatrix : PrinterType::Laser;
  // The printer is first reached by the first bytes sent to it: a fault
  // there loses those bytes, as it loses any later line.
  sendTypeChoiceCodes(printerSetUp(prompts.chart, choice.printerType), printer);
}

void createChartFile(SessionContext& context, const OutputPrompts& prompts, OutputChoice& choice) {
  {
    // The scope closes before the announcement, so only the claiming of the file runs under
    // claimStep.
    StepScope scope(prompts.claimStep);
    choice.chartFile = claimOutputTextFile(context.files, context.settings.pafDirectory, prompts.chartFileStem);
  }
  showPrompt(context.console, prompts.fileAnnouncement);
  context.console.printBright(screenTextOfTyped(choice.chartFile->path()));
  context.console.endLine();
}

// The chart's own file's name (or the name it would have) and its title as
// the screen shows it.
PrintedChart printedChart(SessionContext& context, const OutputPrompts& prompts, const OutputChoice& choice) {
  PrintedChart chart;
  if (choice.chartFile) {
    const std::string& path = choice.chartFile->path();
    // In a path without a separator rfind gives npos, and npos + 1 wraps round to 0, so the whole
    // path is taken as the name.
    chart.fileName = path.substr(path.rfind(kDirectorySeparator) + 1);
  } else {
    chart.fileName = firstFreeOutputName(context.files, context.settings.pafDirectory, prompts.chartFileStem);
  }
  // An empty title and one of blanks alone both count as no title.
  if (choice.title.find_first_not_of(' ') == std::string::npos) {
    chart.title = chartKindName(prompts.chart);
  } else {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    for (char ch : choice.title) appendCp437AsUtf8(chart.title, static_cast<unsigned char>(ch));
  }
  return chart;
}

// The answers given instead of asked, taken in the order of the questions.
OutputChoice givenOutputs(SessionContext& context, ChartPrinter& printer, const OutputPrompts& prompts,
                          const GivenOutputs& given) {
  OutputChoice choice;
  choice.printerOutput = given.printerOutput;
  if (choice.printerOutput) {
    printer.startChart();
    choice.printerType = given.printerType;
    sendTypeChoiceCodes(printerSetUp(prompts.chart, choice.printerType), printer);
  }
  if (!given.chartFile.empty()) {
    StepScope scope(prompts.claimStep);
    choice.chartFile = context.files.openTextFile(given.chartFile, TextMode::Append);
  }
  // The same rule as for the answer N below: with no output at all, the title is dropped unless
  // the prompts want it.
  if (choice.printerOutput || choice.chartFile || prompts.titleWithoutOutputs) {
    choice.title = given.title;
    choice.titleAsked = true;
  }
  if (choice.printerOutput) {
    PrintedChart chart = printedChart(context, prompts, choice);
    chart.fileName = given.chartFileName;
    printer.nameChart(chart);
  }
  return choice;
}

}  // namespace

OutputChoice askOutputs(SessionContext& context, ChartPrinter& printer, const OutputPrompts& prompts,
                        const std::optional<GivenOutputs>& given) {
  if (given) return givenOutputs(context, printer, prompts, *given);
  Console& console = context.console;
  OutputChoice choice;
  showPrompt(console, prompts.destination);
  char destination = console.waitForChoice(prompts.destinationKeys);
  choice.printerOutput = destination == 'P' || destination == 'B';
  bool diskOutput = destination == 'D' || destination == 'B';
  // The choice goes back with its defaults, and titleAsked still false tells the caller that no
  // title was typed.
  if (destination == 'N' && !prompts.titleWithoutOutputs) return choice;
  if (choice.printerOutput) printer.startChart();

  // This condition and the one after the chart file exclude each other, so the type is asked once,
  // on one side of the file or the other.
  if (choice.printerOutput && prompts.printerTypeFirst) askPrinterType(context, printer, prompts, choice);
  if (diskOutput) createChartFile(context, prompts, choice);
  if (choice.printerOutput && !prompts.printerTypeFirst) askPrinterType(context, printer, prompts, choice);
  showPrompt(console, prompts.title);
  choice.title = console.readLine();
  choice.titleAsked = true;
  if (choice.printerOutput) printer.nameChart(printedChart(context, prompts, choice));
  return choice;
}

}  // namespace trevol
