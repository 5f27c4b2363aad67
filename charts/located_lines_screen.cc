#include "charts/located_lines_screen.h"

#include <string>
#include <string_view>

#include "core/numbers.h"

namespace trevol {
namespace {

constexpr int kHeaderRow = 8;
constexpr int kHeaderColumn = 20;
constexpr int kCountColumn = 35;
constexpr std::string_view kLocatedText = "I have located";
constexpr std::string_view kLinesText = "descent lines.";
// The gap between the two texts holds a printed count of up to four digits
// (a sign position, the digits, a space) from column 35 on.
constexpr std::size_t kCountGap = 7;
// The header is written over everything a longer count left on its row, up
// to column 79.
constexpr std::size_t kHeaderRowWidth = 60;

// The header of the collection pass, gap blank: "I have located       descent lines."
void showLocatedHeader(Console& console) {
  std::string header = std::string(kLocatedText) + std::string(kCountGap, ' ') + std::string(kLinesText);
  header.resize(kHeaderRowWidth, ' ');
  console.moveTo(kHeaderRow, kHeaderColumn);
  console.print(header);
  console.endLine();
}

}  // namespace

void LocatedLinesScreen::descendantLocated() {
  if (beforeHeader_) beforeHeader_();
  showLocatedHeader(console_);
}

// A count too long for the gap pushes the text after it to its right.
void LocatedLinesScreen::occurrencesCounted(std::int64_t count) {
  std::string number = printedNumber(static_cast<double>(count));
  console_.moveTo(kHeaderRow, kCountColumn);
  console_.printBright(number);
  if (number.size() > kCountGap - 1) console_.print(kLinesText);
  console_.endLine();
}

void LocatedLinesScreen::noLineLeads() { showLocatedHeader(console_); }

}  // namespace trevol
