#include "charts/descent_line_finder.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "charts/located_lines_screen.h"
#include "testing/descendant_session.h"

namespace trevol {
namespace {

TEST(LeadsTo, HalvingMustMeetTheDescendantsNumber) {
  struct Case {
    double ancestor;
    double descendant;
    bool leads;
  };
  const Case cases[] = {
      {2, 1, true},
      {3, 1, true},
      {12, 3, true},
      {14, 3, true},
      {4, 3, false},  // 4 > 2 > 1 passes 3 by
      {3, 2, false},  // a collateral relative
      {2, 2, false},  // the same person twice
      {1, 2, false},  // a descendant of the descendant
      {std::ldexp(1.0, 52) + 7, 7, false},
      {std::ldexp(1.0, 52) + 7, 1, true},
      {std::ldexp(3.0, 51) + 5, 3, true},
      {std::ldexp(3.0, 51) + 5, 2, false},
      {std::ldexp(1.0, 30) * 3 + 1, 3, true},  // beyond single precision, still exact
      {std::numeric_limits<double>::infinity(), 1, false},
      {std::numeric_limits<double>::quiet_NaN(), 1, false},
      // Numbers of an index that is not ours: every pair ends.
      {7, 3, true},
      {std::exp2(60), 1, true},  // past 2^53, still halving exactly
      {std::exp2(60) + 4096, 3, false},
      {5.5, 2, true},  // the first halving makes it whole
      {5, std::numeric_limits<double>::quiet_NaN(), false},
      {5, -std::numeric_limits<double>::infinity(), false},
      // Numbers below 1 name nobody: halving 0 or a negative number would
      // give the same number again.
      {5, 0, false},
      {5, -1, false},
      {-3, -5, false},
      {0, -1, false},
      {1, 0.5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(leadsTo(c.ancestor, c.descendant), c.leads) << c.ancestor << " to " << c.descendant;
}

class FinderTest : public ::testing::Test {
 protected:
  IndexReader open(const std::vector<IndexRecord>& records) {
    dir_.write("trevol.idx", testing::raw::indexFile(records));
    return IndexReader(files_, dir_.file("trevol.idx"));
  }

  testing::TempDir dir_;
  FileSystem files_;
  testing::ScriptedConsole console_;
  LocatedLinesScreen screen_{console_.console()};
};

TEST_F(FinderTest, DescendantIsTakenAtItsLowestPosition) {
  IndexReader index = open({{1, 9, 0}, {2, 5, 0}, {3, 6, 0}, {6, 5, 0}, {12, 7, 0}});
  DescentLineFinder finder(index, 7, 5);
  EXPECT_EQ(finder.locateAndCount(screen_), 2.0);
  EXPECT_EQ(finder.occurrenceCount(), 1);
  // 12 halves to 6, not to 2: the descendant's second occurrence counts for
  // nothing.
  EXPECT_FALSE(finder.selectNextCandidate(screen_));
}

TEST_F(FinderTest, MoreThanTenOccurrencesAreAllCharted) {
  std::vector<IndexRecord> records = {{1, 1, 0}};
  for (int n = 2; n < 64; ++n) records.push_back({static_cast<double>(n), static_cast<Rin>(n % 5 == 0 ? 99 : n), 0});
  IndexReader index = open(records);
  DescentLineFinder finder(index, 99, 1);
  ASSERT_TRUE(finder.locateAndCount(screen_));
  EXPECT_EQ(finder.occurrenceCount(), 12);
  EXPECT_EQ(console_.row(8), std::string(19, ' ') + "I have located  12   descent lines.");
  std::vector<double> charted;
  for (auto occurrence = finder.selectNextCandidate(screen_); occurrence;
       occurrence = finder.hasFurtherLine() ? finder.selectNextCandidate(screen_) : std::nullopt) {
    charted.push_back(occurrence->ahnentafel);
  }
  EXPECT_EQ(charted, (std::vector<double>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}));
}

// Counts that fit the gap keep the header's layout; a longer one pushes the
// text after it to its right, never over it. When no occurrence leads to
// the descendant, the header is shown again with nothing of the count left.
TEST_F(FinderTest, TheLocatedCountNeverCoversTheTextAfterIt) {
  struct Case {
    std::int64_t count;
    std::string row;
  };
  const std::string located = std::string(19, ' ') + "I have located";
  const Case cases[] = {
      {7, located + "  7    descent lines."},
      {1234, located + "  1234 descent lines."},
      {12345, located + "  12345 descent lines."},
      {123456, located + "  123456 descent lines."},
  };
  constexpr Rin kAncestor = 99;
  constexpr Rin kDescendant = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // The descendant is number 3; every occurrence of the ancestor lies on
    // the father's side (numbers whose halving reaches 2), so none leads.
    std::vector<IndexRecord> records = {{1, 1, 0}, {3, kDescendant, 0}};
    for (double first = 4; static_cast<std::int64_t>(records.size()) - 2 < c.count; first *= 2) {
      for (double n = first; n < first * 1.5 && static_cast<std::int64_t>(records.size()) - 2 < c.count; ++n) {
        records.push_back({n, kAncestor, 0});
      }
    }
    IndexReader index = open(records);
    testing::ScriptedConsole console;
    LocatedLinesScreen screen(console.console());
    DescentLineFinder finder(index, kAncestor, kDescendant);
    ASSERT_EQ(finder.locateAndCount(screen), 3.0);
    EXPECT_EQ(finder.occurrenceCount(), c.count);
    EXPECT_EQ(console.row(8), c.row);
    std::string digits = std::to_string(c.count);
    EXPECT_EQ(testing::rowColours(console.screen(), 8), std::string(34, 'n') + std::string(digits.size() + 2, 'B'));

    EXPECT_FALSE(finder.selectNextCandidate(screen));
    EXPECT_EQ(console.row(8), located + "       descent lines.");
    EXPECT_EQ(testing::rowColours(console.screen(), 8).find('B'), std::string::npos);
  }
}

TEST_F(FinderTest, ADescendantNotInTheIndexShowsNothing) {
  IndexReader index = open({{1, 9, 0}, {2, 4, 0}, {3, 6, 0}});
  DescentLineFinder finder(index, 4, 5);
  EXPECT_FALSE(finder.locateAndCount(screen_));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(console_.row(row), "") << "row " << row;
}

// An index that is not ours may hold an ancestor's occurrence that leads
// before the descendant's first record: it is still offered, first.
TEST_F(FinderTest, InAnIndexOutOfOrderALeadingOccurrenceBeforeTheDescendantIsOffered) {
  IndexReader index = open({{1, 1, 0}, {6, 4, 0}, {3, 5, 0}, {12, 4, 0}, {5, 4, 0}});
  DescentLineFinder finder(index, 4, 5);
  ASSERT_EQ(finder.locateAndCount(screen_), 3.0);
  EXPECT_FALSE(finder.indexAscending());
  EXPECT_EQ(finder.occurrenceCount(), 3);
  std::vector<double> charted;
  for (auto occurrence = finder.selectNextCandidate(screen_); occurrence;
       occurrence = finder.hasFurtherLine() ? finder.selectNextCandidate(screen_) : std::nullopt) {
    charted.push_back(occurrence->ahnentafel);
  }
  EXPECT_EQ(charted, (std::vector<double>{6, 12}));
}

// The running count follows a long pass in steps; at its end it is whole,
// occurrences before the descendant's record included.
TEST_F(FinderTest, TheCountShownAfterALongPassIsWhole) {
  std::vector<IndexRecord> records;
  for (int n = 1; n <= 150000; ++n) {
    bool ancestor = n == 3 || n == 80 || n == 70000 || n == 149999;
    records.push_back({static_cast<double>(n), static_cast<Rin>(ancestor ? 99 : n == 10 ? 7 : 1000 + n % 50000), 0});
  }
  IndexReader index = open(records);
  DescentLineFinder finder(index, 99, 7);
  ASSERT_EQ(finder.locateAndCount(screen_), 10.0);
  EXPECT_TRUE(finder.indexAscending());
  EXPECT_EQ(console_.row(8), std::string(19, ' ') + "I have located  4    descent lines.");
  EXPECT_EQ(console_.screen().row(), 9);
  // Of 3, 80, 70000 and 149999 only 80 halves down to 10.
  std::optional<Occurrence> first = finder.selectNextCandidate(screen_);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->ahnentafel, 80);
  EXPECT_FALSE(finder.hasFurtherLine());
}

// What the finder tells, with no screen at all: the descendant located,
// then the count one by one, those met before it included; and, when no
// occurrence leads, that no line does.
TEST_F(FinderTest, TellsItsObserverTheLocatedDescendantAndTheRunningCount) {
  struct Told final : DescentLineObserver {
    std::string events;
    void descendantLocated() override { events += "located "; }
    void occurrencesCounted(std::int64_t count) override { events += std::to_string(count) + " "; }
    void noLineLeads() override { events += "none"; }
  };
  // Ancestor 4 at 2 (before the descendant 5 at 3), 6 and 8: 6 leads.
  IndexReader index = open({{1, 1, 0}, {2, 4, 0}, {3, 5, 0}, {6, 4, 0}, {8, 4, 0}});
  Told leading;
  DescentLineFinder finder(index, 4, 5);
  ASSERT_EQ(finder.locateAndCount(leading), 3.0);
  EXPECT_EQ(finder.selectNextCandidate(leading)->ahnentafel, 6);
  EXPECT_EQ(leading.events, "located 1 2 3 ");

  Told noneLeads;
  DescentLineFinder other(index, 4, 1);
  ASSERT_EQ(other.locateAndCount(noneLeads), 1.0);
  EXPECT_EQ(noneLeads.events, "located 1 2 3 ");
  // The base 1 is no ancestor of number 3: the one occurrence leads nowhere.
  DescentLineFinder unled(index, 1, 5);
  Told unledTold;
  ASSERT_EQ(unled.locateAndCount(unledTold), 3.0);
  EXPECT_FALSE(unled.selectNextCandidate(unledTold));
  EXPECT_EQ(unledTold.events, "located 1 none");
}

TEST_F(FinderTest, TrailingPartOfARecordIsNotRead) {
  std::string bytes = testing::raw::indexFile({{1, 1, 0}, {2, 4, 0}});
  // Half a record naming the ancestor once more.
  bytes += testing::raw::indexFile({{3, 4, 0}}).substr(0, 10);
  dir_.write("trevol.idx", bytes);
  IndexReader index(files_, dir_.file("trevol.idx"));
  DescentLineFinder finder(index, 4, 1);
  ASSERT_TRUE(finder.locateAndCount(screen_));
  EXPECT_EQ(finder.occurrenceCount(), 1);
}

}  // namespace
}  // namespace trevol
