/*
 * Prints the prompt with its line end, and turns the awaited key into Reenter or Quit.
 */
#include "core/reenter_or_quit.h"

namespace trevol {

void showReenterOrQuit(Console& console, const ReenterOrQuitPrompt& prompt) {
  console.printMarkedAt(prompt.column, prompt.text);
  console.endLine();
}

Reentry waitReenterOrQuit(Console& console) {
  return console.waitForChoice("RQ") == 'R' ? Reentry::Reenter : Reentry::Quit;
}

}  // namespace trevol
