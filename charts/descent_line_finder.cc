#include "charts/descent_line_finder.h"

#include <cmath>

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

// A count too long for the gap pushes the text after it to its right.
void showLocatedCount(Console& console, std::int64_t count) {
  std::string number = printedNumber(static_cast<double>(count));
  console.moveTo(kHeaderRow, kCountColumn);
  console.printBright(number);
  if (number.size() > kCountGap - 1) console.print(kLinesText);
  console.endLine();
}

}  // namespace

bool leadsTo(double ancestorNumber, double descendantNumber) {
  // A number that is not finite never halves down to anything, and no line
  // leads below the base individual's 1: a descendant numbered 0 or below
  // (an index that is not ours) would keep the halving going for ever.
  if (!std::isfinite(ancestorNumber) || !(descendantNumber >= 1)) return false;
  double d = ancestorNumber;
  while (d > descendantNumber) {
    d = std::floor(d / 2);
    if (d == descendantNumber) return true;
  }
  return false;
}

void showLocatedHeader(Console& console) {
  std::string header = std::string(kLocatedText) + std::string(kCountGap, ' ') + std::string(kLinesText);
  header.resize(kHeaderRowWidth, ' ');
  console.moveTo(kHeaderRow, kHeaderColumn);
  console.print(header);
  console.endLine();
}

std::optional<double> DescentLineFinder::locateDescendant() {
  std::int64_t count = index_.recordCount();
  for (std::int64_t position = 1; position <= count; ++position) {
    IndexRecord record = index_.read(position);
    if (record.rin == descendant_) {
      descendantNumber_ = record.ahnentafel;
      return descendantNumber_;
    }
  }
  return std::nullopt;
}

void DescentLineFinder::collectOccurrences(Console& console) {
  occurrences_ = 0;
  first_.reset();
  selected_.reset();
  following_.reset();
  showLocatedHeader(console);
  for (std::int64_t position = index_.recordCount(); position >= 1; --position) {
    IndexRecord record = index_.read(position);
    if (record.rin != ancestor_) continue;
    ++occurrences_;
    showLocatedCount(console, occurrences_);
    // Going down, the last one met is the lowest.
    if (leadsTo(record.ahnentafel, descendantNumber_)) first_ = Candidate{position, record.ahnentafel};
  }
}

std::optional<Candidate> DescentLineFinder::selectNextCandidate(Console& console) {
  if (!selected_) {
    selected_ = first_;
    following_.reset();
    if (!selected_ && occurrences_ > 0) showLocatedHeader(console);
    return selected_;
  }
  if (!hasFurtherLine()) return std::nullopt;
  selected_ = *following_;
  following_.reset();
  return selected_;
}

bool DescentLineFinder::hasFurtherLine() {
  if (!selected_) return false;
  if (!following_) following_ = findLeadingFrom(selected_->position + 1);
  return following_->has_value();
}

std::optional<Candidate> DescentLineFinder::findLeadingFrom(std::int64_t position) const {
  std::int64_t count = index_.recordCount();
  for (; position <= count; ++position) {
    IndexRecord record = index_.read(position);
    if (record.rin == ancestor_ && leadsTo(record.ahnentafel, descendantNumber_)) {
      return Candidate{position, record.ahnentafel};
    }
  }
  return std::nullopt;
}

}  // namespace trevol
