/*
 * Settles with the user where the chart of one line of descent goes, and starts the chosen outputs
 * so that the chart lines can follow. chooseChartOutput leads: it prepares the RIN list or focus
 * file, resets the shared ChartOutput, and has each helper ask one question or start one output.
 * All questions come before the first chart text is written, because the file head and the
 * printer's title block both use the answers.
 */
#include "charts/descendant_output.h"

#include "charts/printer_setup.h"
#include "lists/output_file_names.h"
#include "lists/rin_lists.h"
#include "core/step_numbers.h"
#include "platform/key_decoder.h"

namespace trevol {
namespace {

constexpr int kTitleCentre = 45;

void prepareRinList(SessionContext& context) {
  switch (context.settings.listKind) {
    case ListKind::DescendantList:
      // The announced file is still empty for the first line, so it is
      // picked again; every further line gets the next free number.
      context.settings.listFileName = pickOutputFileName(context.files, context.settings.pafDirectory,
                                                         "DECLST", step_number::kChartOutputListName);
      return;
    case ListKind::Focus:
      createFocusFile(context);
      return;
    case ListKind::None:
    case ListKind::AhnentafelList:
      return;
  }
}

enum class Destination { Disk, Printer, Both, Neither };

Destination askDestination(Console& console) {
  console.endLine();
  // The screen texts are kept letter for letter, as users know them.
  console.printMarkedAt(7, "Send output to <{D}>isk file, <{P}>rinter, <{B}oth, or <{N}>either ? ");
  switch (console.waitForChoice("DPBN")) {
    case 'D':
      return Destination::Disk;
    case 'P':
      return Destination::Printer;
    case 'B':
      return Destination::Both;
    // Only D, P, B and N are offered, so this branch stands for N.
    default:
      return Destination::Neither;
  }
}

void openChartFile(SessionContext& context, ChartOutput& output) {
  output.chartFile = claimOutputTextFile(context.files, context.settings.pafDirectory, "DESDAT",
                                         step_number::kChartOutputFile, step_number::kDescendantWriteFile);
  // Taken from the claimed file, so the name shown is that of the file in use, not just the stem.
  output.chartFileName = output.chartFile->path();
  Console& console = context.console;
  console.endLine();
  console.printAt(15, "Disk File will be ");
  console.printBright(screenTextOfTyped(output.chartFileName));
  console.endLine();
}

PrinterType askPrinterType(Console& console) {
  console.endLine();
  console.printMarkedAt(15, "Is your Printer: <{D}>ot Matrix or <{L}>aser ?");
  return console.waitForChoice("DL") == 'D' ? PrinterType::DotMatrix : PrinterType::Laser;
}

std::string askTitleLine(Console& console) {
  console.endLine();
  console.endLine();
  console.printAt(15, "Enter Title of Chart : ");
  return centredTitleLine(console.readLine());
}

// With disk output alone there is no printer type, and the file begins with
// the title line.
void writeFileHead(ChartOutput& output) {
  TextFile& file = *output.chartFile;
  file.print(chartFileHeadBytes(printerSetUp(ChartKind::Descendant, output.printerType)));
  file.writeLine(output.titleLine);
  file.writeLine(" ");
}

void startPrinter(Console& console, ChartOutput& output, ChartPrinter& printer) {
  console.endLine();
  console.printAt(15, "Press any key when printer is ready ");
  console.waitAnyKey();
  sendPrinterSetUp(printerSetUp(ChartKind::Descendant, output.printerType), printer);
  // The first empty line ends the line that carries the set-up sequences.
  printer.emptyLine();
  printer.emptyLine();
  printer.writeLine(output.titleLine);
  printer.emptyLine();
  output.printerLineCounter = 5;
}

}  // namespace

std::string centredTitleLine(const std::string& title) {
  // The halved size is made signed before the subtraction, so a long title gives a negative lead
  // instead of a huge unsigned one. A size of 11 gives 45 - 5 = 40 spaces; 100 gives -5, which
  // becomes 0.
  long lead = kTitleCentre - static_cast<long>(title.size() / 2);
  if (lead < 0) lead = 0;
  return std::string(static_cast<std::size_t>(lead), ' ') + title;
}

void chooseChartOutput(SessionContext& context, ChartOutput& output, ChartPrinter& printer) {
  Console& console = context.console;
  // Runs before the destination is known, so the list name or focus file is renewed even if the
  // answer is Neither.
  prepareRinList(context);

  // Must come before the reset, which replaces chartFile and the earlier answers.
  if (output.chartFile) output.chartFile->close();
  output = ChartOutput{};
  Destination destination = askDestination(console);
  output.diskOutput = destination == Destination::Disk || destination == Destination::Both;
  output.printerOutput = destination == Destination::Printer || destination == Destination::Both;

  if (destination != Destination::Neither) {
    if (output.diskOutput) openChartFile(context, output);
    // Asked before writeFileHead, since with Both the head of the disk file depends on the printer
    // type too.
    if (output.printerOutput) output.printerType = askPrinterType(console);
    output.titleLine = askTitleLine(console);
    if (output.diskOutput) writeFileHead(output);
    if (output.printerOutput) startPrinter(console, output, printer);
  }
  console.clear();
}

}  // namespace trevol
