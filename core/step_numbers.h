#pragma once
// Step numbers reported in the diagnostic line of a failure.

#include "platform/failure.h"

namespace trevol {

// Each step that can fail has its own number, so a reported number tells
// where it failed. A screen or chart step sets its number once, with a
// StepScope around its work; a reader or writer that works among others in
// one chart (a chart's PAF files, its index, its chart file, its RIN list,
// its printer) enters its own step for each read or write. Opening a file
// and reading it are steps of their own; a file that one step claims and
// another writes (a chart file, a RIN list) reports the step that writes.
namespace step_number {
inline constexpr StepNumber kDataFileCheck{162};
inline constexpr StepNumber kLockDirectory{164};
inline constexpr StepNumber kRetry{100};
inline constexpr StepNumber kIndexCheck{170};
inline constexpr StepNumber kKeepOrErase{180};
inline constexpr StepNumber kMainMenuIndex{190};
inline constexpr StepNumber kMainMenuListName{192};
// Index builder: 300-349.
inline constexpr StepNumber kBuildOpenIndividuals{300};
inline constexpr StepNumber kBuildOpenFamilies{302};
inline constexpr StepNumber kBuildOpenIndex{304};
inline constexpr StepNumber kBuildReadIndividual{310};
inline constexpr StepNumber kBuildReadFamily{312};
inline constexpr StepNumber kBuildReadIndex{314};
inline constexpr StepNumber kBuildWriteIndex{316};
inline constexpr StepNumber kBuildReplaceIndex{318};
// Search: 400-449.
inline constexpr StepNumber kSearchOpenIndividuals{400};
inline constexpr StepNumber kSearchOpenNames{402};
inline constexpr StepNumber kSearchReadIndividual{410};
inline constexpr StepNumber kSearchReadName{412};
// Descendant chart: 500-599.
inline constexpr StepNumber kFinderOpenFiles{500};
inline constexpr StepNumber kChartOutputListName{520};
inline constexpr StepNumber kChartOutputFile{522};
inline constexpr StepNumber kDescendantReadIndividual{530};
inline constexpr StepNumber kDescendantReadName{532};
inline constexpr StepNumber kDescendantReadFamily{534};
inline constexpr StepNumber kDescendantReadIndex{536};
inline constexpr StepNumber kDescendantWriteFile{540};  // opened and written
inline constexpr StepNumber kDescendantPrint{542};
// Ahnentafel chart: 600-699.
inline constexpr StepNumber kAhnentafelOpenFiles{600};
inline constexpr StepNumber kAhnentafelReadIndex{610};
inline constexpr StepNumber kAhnentafelReadIndividual{612};
inline constexpr StepNumber kAhnentafelReadName{614};
inline constexpr StepNumber kAhnentafelReadFamily{616};  // the base's marriage: opened and read
inline constexpr StepNumber kAhnentafelChartFile{620};   // opened and written
inline constexpr StepNumber kAhnentafelPrint{624};
// RIN lists and focus files: 700-749.
inline constexpr StepNumber kPickOutputName{700};
inline constexpr StepNumber kAppendRin{710};
inline constexpr StepNumber kCreateFocusFile{720};
inline constexpr StepNumber kMarkFocusRin{722};
}  // namespace step_number

}  // namespace trevol
