#pragma once
// The Ahnentafel chart: every ancestor of the index under its number,
// generation by generation, on the screen and, as the user chooses, in a
// chart file and on the printer.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charts/ahnentafel_entry.h"
#include "charts/chart_output.h"
#include "charts/chart_request.h"
#include "index/index_file.h"
#include "lists/rin_lists.h"
#include "paf/paf_files.h"
#include "core/context.h"

namespace trevol {

// Runs the chart from its prompts to its trailer; its outcome is Finished.
ChartResult runAhnentafelChart(SessionContext& context, ChartRequest request);

// One run of the chart. Every run starts with all outputs off, so nothing
// of an earlier chart of the session carries over.
class AhnentafelChart {
 public:
  AhnentafelChart(SessionContext& context, ChartRequest request);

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

  const ahnentafel::PersonLines& linesOf(Rin rin);
  // Returns false when the base individual's family names no spouse: such
  // an entry ends without a paging check.
  bool printSpouse(const IndividualRecord& base, Link family);
  void writeEntryLines(std::string_view first, const std::optional<std::string>& second);

  SessionContext& context_;
  ChartRequest request_;
  ChartPrinter printer_;
  ChartWriter writer_;
  PrinterType printerType_ = PrinterType::None;
  std::string titleLine_;
  int generation_ = 1;
  // The lowest Ahnentafel number beyond the current generation.
  double beyondGeneration_;
  ahnentafel::RinDisplay rinDisplay_;
  std::unique_ptr<PafFiles> paf_;
  // The RIN list or focus file, from the start of the chart to the end of
  // the listing.
  std::optional<RinSaver> rins_;
  // The lines of every person listed so far, by RIN, so that a person who
  // stands in the index many times is read and assembled once. There are
  // at most 65536 RINs, so this stays bounded however long the index is.
  std::vector<std::unique_ptr<ahnentafel::PersonLines>> personLines_;
  // The name and place texts the people share, read once each.
  NameTextCache nameTexts_;
  // The main line being written, kept to spare an allocation per entry.
  std::string mainLine_;
};

}  // namespace trevol
