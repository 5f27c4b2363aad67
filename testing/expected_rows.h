#pragma once
// The expected text and colours of a screen row, written as the columns
// where they start, as the screens are laid out.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/failure.h"

namespace trevol::testing {

// A row that holds `text` from `column` (1 to 80) on.
inline std::string at(int column, const std::string& text) {
  return std::string(static_cast<std::size_t>(column - 1), ' ') + text;
}

// The colours of a row, as rowColours gives them: normal everywhere except
// the bright runs given as (first column, length).
inline std::string colours(std::initializer_list<std::pair<int, int>> bright) {
  std::string result;
  for (auto [from, length] : bright) {
    result.resize(static_cast<std::size_t>(from - 1), 'n');
    result.append(static_cast<std::size_t>(length), 'B');
  }
  return result;
}

// The diagnostic line of a failure: the step number from column 2, the
// failure code from column 16.
inline std::string diagnosticLine(int step, int code) {
  std::string stepText = " " + std::to_string(step);
  return stepText + std::string(15 - stepText.size(), ' ') + std::to_string(code);
}

inline std::string diagnosticLine(StepNumber step, ErrorCode code) { return diagnosticLine(step.value, code.value); }

}  // namespace trevol::testing
