#pragma once
// What the session does when a chart is over.

namespace trevol {

enum class ChartOutcome {
  Finished,     // the chart ended: the end-of-run menu
  ChooseAgain,  // Re-enter after no line of descent: the main menu
  QuitProgram,  // Quit at a search screen: the program ends at once
  NotJoined,    // the people given are joined by no line of descent
};

}  // namespace trevol
