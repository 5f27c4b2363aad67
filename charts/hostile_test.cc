// The descendant chart on index files that are not ours: numbers that are
// negative, zero, not whole, NaN or infinite, numbers past 2 to the power
// 53, records out of order, a trailing part shorter than a record, and a
// pedigree loop. Every chart ends, with its lines or with the not-found
// message, and never halves a number for ever.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "charts/ahnentafel_chart.h"
#include "charts/chart_trailer.h"
#include "charts/descendant_chart.h"
#include "charts/descendant_test_support.h"
#include "charts/descent_line_finder.h"

namespace trevol {
namespace {

using writer::PafDatabase;
using writer::Person;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(HostileLeadsTo, EndsForEveryPairOfNumbers) {
  struct Case {
    double ancestor;
    double descendant;
    bool leads;
  };
  const Case cases[] = {
      {2, 1, true},
      {7, 3, true},
      {std::exp2(60), 1, true},  // past 2^53, still halving exactly
      {std::exp2(60) + 4096, 3, false},
      {5.5, 2, true},  // the first halving makes it whole
      {kInfinity, 1, false},
      {kNaN, 1, false},
      {5, kNaN, false},
      {5, -kInfinity, false},
      // Numbers below 1 name nobody: halving 0 or a negative number would
      // give the same number again.
      {5, 0, false},
      {5, -1, false},
      {-3, -5, false},
      {0, -1, false},
      {1, 0.5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ancestor) + " to " + std::to_string(c.descendant));
    EXPECT_EQ(leadsTo(c.ancestor, c.descendant), c.leads);
  }
}

Person person(const std::string& first, char sex) {
  Person p;
  p.surname = "Loop";
  p.given = {first, "", ""};
  p.sex = sex;
  return p;
}

// RIN 1 the base, RIN 2 his father, RIN 3 his mother (family 1 = 2 x 3,
// the base's parents); the index the test writes says where they stand.
class HostileIndexChart : public ::testing::Test, public testing::DescendantSession {
 protected:
  HostileIndexChart() {
    db_.addPerson(person("Base", 'M'));
    db_.addPerson(person("Father", 'M'));
    db_.addPerson(person("Mother", 'F'));
    db_.setParents(1, db_.marry(2, 3));
    db_.write(dir_.path());
  }

  // Charts the line from the ancestor to the descendant (both by RIN) to the
  // screen only; `after` answers the question the chart ends with.
  ChartOutcome chart(Rin ancestor, Rin descendant, std::string_view after) {
    console_.typeLine(std::to_string(ancestor));
    console_.press("Y");
    console_.typeLine(std::to_string(descendant));
    console_.press("Y");
    console_.press("N");  // neither disk nor printer
    console_.press(after);
    ChartOutcome outcome = runChart();
    EXPECT_EQ(console_.backend().keysLeft(), 0u) << console_.screen().text();
    return outcome;
  }
  bool screenShows(std::string_view text) const {
    return console_.screen().text().find(text) != std::string::npos;
  }

  PafDatabase db_;
};

TEST_F(HostileIndexChart, ADescendantNumberedZeroOrBelowIsInNoLineOfDescent) {
  for (double number : {0.0, -1.0, -kInfinity, kNaN}) {
    SCOPED_TRACE(number);
    dir_.write("trevol.idx", testing::raw::indexFile({{number, 1, 0}, {2, 2, 1}, {3, 3, 1}}));
    console_.typeLine("2");
    console_.press("Y");
    console_.typeLine("1");
    console_.press("Y");
    console_.press("Q");  // at the re-enter-or-quit question
    EXPECT_EQ(runChart(), ChartOutcome::Finished);
    EXPECT_TRUE(screenShows(" not found in the index.")) << console_.screen().text();
    EXPECT_EQ(console_.backend().keysLeft(), 0u);
  }
}

TEST_F(HostileIndexChart, AnAncestorWhoseNumbersAreNotFiniteLeadsNowhere) {
  dir_.write("trevol.idx", testing::raw::indexFile({{1, 1, 0}, {kInfinity, 2, 1}, {kNaN, 2, 1}}));
  console_.typeLine("2");
  console_.press("Y");
  console_.typeLine("1");
  console_.press("Y");
  console_.press("R");
  EXPECT_EQ(runChart(), ChartOutcome::ChooseAgain);
  EXPECT_TRUE(screenShows(" not found in the index.")) << console_.screen().text();
}

TEST_F(HostileIndexChart, AnAncestorPastTwoToThePower53BreaksOffWhereTheLineIsMissing) {
  // 2^60 halves down to 1, but nobody stands between them in the index.
  dir_.write("trevol.idx", testing::raw::indexFile({{1, 1, 0}, {std::exp2(60), 2, 1}}));
  EXPECT_EQ(chart(2, 1, "Q"), ChartOutcome::Finished);
  EXPECT_TRUE(screenShows("Father")) << console_.screen().text();
  EXPECT_TRUE(screenShows("<R>e-enter or <Q>uit ?")) << console_.screen().text();
}

TEST_F(HostileIndexChart, RecordsOutOfOrderAndATrailingPartStillGiveTheLine) {
  // The mother stands before the father, and five stray bytes follow.
  dir_.write("trevol.idx", testing::raw::indexFile({{1, 1, 0}, {3, 3, 1}, {2, 2, 1}}) + "stray");
  EXPECT_EQ(chart(2, 1, ""), ChartOutcome::Finished);
  EXPECT_TRUE(screenShows(" 1 > Father   LOOP")) << console_.screen().text();
  EXPECT_TRUE(screenShows("Spouse: Mother   LOOP")) << console_.screen().text();
  EXPECT_TRUE(screenShows(" 2 > Base   LOOP")) << console_.screen().text();
}

TEST_F(HostileIndexChart, AFamilyLinkAbove32767PastTheEndGivesNoSpouse) {
  // The father's family link 40000 reads as a family of zeros: no marriage
  // and no wife, and the line goes on to the base.
  dir_.write("trevol.idx", testing::raw::indexFile({{1, 1, 0}, {2, 2, 40000}}));
  EXPECT_EQ(chart(2, 1, ""), ChartOutcome::Finished);
  EXPECT_TRUE(screenShows(" 1 > Father   LOOP")) << console_.screen().text();
  EXPECT_TRUE(screenShows(" 2 > Base   LOOP")) << console_.screen().text();
  EXPECT_FALSE(screenShows("Spouse:")) << console_.screen().text();
}

TEST_F(HostileIndexChart, APedigreeLoopGivesOneShortLinePerOccurrence) {
  // The base is the husband of his own parents' family: the builder puts
  // him at 1, 2 and 4. Asked for the lines from him to himself, the chart
  // says he is both and asks again, as after a person not found.
  db_ = PafDatabase();
  db_.addPerson(person("Self", 'M'));
  db_.setParents(1, db_.addFamily({.husband = 1}));
  db_.write(dir_.path());
  dir_.write("trevol.idx", testing::raw::indexFile({{1, 1, 0}, {2, 1, 1}, {4, 1, 1}}));
  EXPECT_EQ(chart(1, 1, "R"), ChartOutcome::ChooseAgain);
  EXPECT_TRUE(screenShows("LOOP, Self  is both the ancestor and the descendant.")) << console_.screen().text();
}

class HostileAhnentafelChart : public ::testing::Test, protected testing::SessionFixture {};

// The Ahnentafel chart lists the records of the index in file order; a
// record whose number names no ancestor (not a whole number from 1 below
// 2 to the power 53) is left out, with no generation header for it.
TEST_F(HostileAhnentafelChart, GoesOnWithoutRecordsWhoseNumberNamesNoAncestor) {
  PafDatabase db;
  db.addPerson(person("Base", 'M'));
  db.addPerson(person("Father", 'M'));
  db.addPerson(person("Mother", 'F'));
  db.write(dir_.path());
  // Out of order, with a trailing part shorter than a record.
  dir_.write("trevol.idx", testing::raw::indexFile({{1, 1, 0},
                                                    {kNaN, 2, 1},
                                                    {kInfinity, 2, 1},
                                                    {-kInfinity, 2, 1},
                                                    {-4, 2, 1},
                                                    {0, 2, 1},
                                                    {2.5, 2, 1},
                                                    {std::exp2(53), 2, 1},
                                                    {std::exp2(60), 2, 1},
                                                    {3, 3, 1},
                                                    {2, 2, 1}}) +
                              "stray");
  useTempDirAsPafDirectory();
  console_.press("D").typeLine("HOSTILE");
  EXPECT_EQ(runAhnentafelChart(context_, ChartRequest{}).outcome, ChartOutcome::Finished);
  EXPECT_EQ(console_.backend().keysLeft(), 0u);

  auto header = [](char generation) {
    return std::string(31, '+') + " Generation  " + generation + "   " + std::string(36, '+');
  };
  std::string expected;
  for (const std::string& line :
       {std::string(30, ' ') + "HOSTILE", std::string(), header('1'), std::string(" 1  LOOP, Base"), std::string(),
        header('2'), std::string(" 3  LOOP, Mother"), std::string(" 2  LOOP, Father"), std::string(),
        std::string(35, '+') + " THE END " + std::string(40, '+'), std::string(), chartCreditLine()}) {
    expected += line + "\r\n";
  }
  EXPECT_EQ(dir_.read("AHNTAF00.DAT"), expected);
}

}  // namespace
}  // namespace trevol
