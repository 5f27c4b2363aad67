#pragma once
// The choice offered when what the user asked for is not there: type the
// answer again, or quit. Three screens offer it, each at its own place and
// in its own words; the keys and their meaning are the same everywhere.

#include <string_view>

#include "platform/console.h"

namespace trevol {

struct ReenterOrQuitPrompt {
  int column;
  std::string_view text;
};

// After "PAF data not found in" and "Path ... not found".
inline constexpr ReenterOrQuitPrompt kPressReenterOrQuit{15, "Press <{R}>e-enter or <{Q}>uit"};
// After a descendant chart found no line of descent.
inline constexpr ReenterOrQuitPrompt kReenterOrQuitQuestion{30, "<{R}>e-enter or <{Q}>uit ? "};

enum class Reentry { Reenter, Quit };

// Prints the prompt from its column and ends the line.
void showReenterOrQuit(Console& console, const ReenterOrQuitPrompt& prompt);
// Waits for R or Q.
Reentry waitReenterOrQuit(Console& console);

}  // namespace trevol
