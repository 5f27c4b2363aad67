#pragma once
// The session is a state machine: every screen returns the step that
// follows.

namespace trevol {

enum class Step {
  Startup,
  NewDatabase,
  DirectoryPrompt,
  DataFileCheck,
  DataNotFound,
  DataNotFoundKeys,  // the Re-enter/Quit wait, also after a path-not-found report
  IndexCheck,
  IndexBuild,
  MainMenu,
  DescendantChart,
  AhnentafelChart,
  EndOfRunMenu,
  UserTermination,
  KeepOrErase,
  End,
  ImmediateExit,
};

// Step numbers reported in the diagnostic line of a failure. Each step
// that can fail has its own, so a reported number tells where it failed.
namespace step_number {
inline constexpr int kDataFileCheck = 162;
inline constexpr int kRetry = 100;
inline constexpr int kStartup = 110;
inline constexpr int kIndexCheck = 170;
inline constexpr int kKeepOrErase = 180;
inline constexpr int kMainMenuIndex = 190;
inline constexpr int kMainMenuListName = 192;
// Index builder: 300-349.
inline constexpr int kBuildOpenIndividuals = 300;
inline constexpr int kBuildOpenFamilies = 302;
inline constexpr int kBuildOpenIndex = 304;
inline constexpr int kBuildReadIndividual = 310;
inline constexpr int kBuildReadFamily = 312;
inline constexpr int kBuildReadIndex = 314;
inline constexpr int kBuildWriteIndex = 316;
// Search: 400-449.
inline constexpr int kSearchOpenIndividuals = 400;
inline constexpr int kSearchOpenNames = 402;
inline constexpr int kSearchReadIndividual = 410;
inline constexpr int kSearchReadName = 412;
// Descendant chart: 500-599.
inline constexpr int kFinderOpenFiles = 500;
inline constexpr int kFinderReadIndex = 510;
inline constexpr int kChartOutputListName = 520;
inline constexpr int kChartOutputFile = 522;
inline constexpr int kChartOutputPrinter = 524;
inline constexpr int kDescendantReadIndividual = 530;
inline constexpr int kDescendantReadName = 532;
inline constexpr int kDescendantReadFamily = 534;
inline constexpr int kDescendantReadIndex = 536;
inline constexpr int kDescendantWriteFile = 540;
inline constexpr int kDescendantPrint = 542;
inline constexpr int kDescendantSaveRin = 544;
inline constexpr int kRelationshipWrite = 550;
inline constexpr int kRelationshipPrint = 552;
inline constexpr int kTrailerWrite = 560;
inline constexpr int kTrailerPrint = 562;
// Ahnentafel chart: 600-699.
inline constexpr int kAhnentafelOpenFiles = 600;
inline constexpr int kAhnentafelReadIndex = 610;
inline constexpr int kAhnentafelReadIndividual = 612;
inline constexpr int kAhnentafelReadName = 614;
inline constexpr int kAhnentafelReadFamily = 616;
inline constexpr int kAhnentafelChartFile = 620;
inline constexpr int kAhnentafelWriteFile = 622;
inline constexpr int kAhnentafelPrint = 624;
inline constexpr int kAhnentafelSaveRin = 626;
// RIN lists and focus files: 700-749.
inline constexpr int kPickOutputName = 700;
inline constexpr int kAppendRin = 710;
inline constexpr int kCreateFocusFile = 720;
inline constexpr int kMarkFocusRin = 722;
}  // namespace step_number

}  // namespace trevol
