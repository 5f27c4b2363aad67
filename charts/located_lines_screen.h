#pragma once
// Row 8 of the descendant chart while the index is searched: "I have
// located", the running count of the ancestor's occurrences, "descent
// lines.", as the line finder tells them.

#include <cstdint>
#include <functional>

#include "charts/descent_line_finder.h"
#include "platform/console.h"

namespace trevol {

class LocatedLinesScreen final : public DescentLineObserver {
 public:
  // `beforeHeader` runs as the descendant is located, before the header is
  // shown.
  explicit LocatedLinesScreen(Console& console, std::function<void()> beforeHeader = {})
      : console_(console), beforeHeader_(std::move(beforeHeader)) {}

  void descendantLocated() override;
  void occurrencesCounted(std::int64_t count) override;
  // The header again, its gap blank.
  void noLineLeads() override;

 private:
  Console& console_;
  std::function<void()> beforeHeader_;
};

}  // namespace trevol
