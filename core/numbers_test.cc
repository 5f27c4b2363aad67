/*
 * Tests how numbers are read from text and written as text, through tables of inputs with expected
 * results and through single comparisons. Reading is checked from two sides: "12 34" has the value
 * 12 but is not a number alone. Writing is checked for the sign position, the trailing space and
 * large values.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

namespace trevol {
namespace {

TEST(NumberValue, TakesTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},      {"   ", 0},     {"abc", 0},     {"12abc", 12}, {"  7", 7},    {"-5", -5}, {"+3", 3},
      {"2.5", 2.5}, {".5", 0.5},    {"1e3x", 1000}, {"1e", 1},     {"12 34", 12}, {"-", 0},   {".", 0},
      {"0", 0},     {"1850", 1850}, {"3.", 3},      {"- 4", 0},    {"1E+2", 100}, {"007", 7},
  };
  // The comparison is exact, without a tolerance, because a double holds each value in the table
  // exactly.
  for (const Case& c : cases) EXPECT_EQ(numberValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(IsNumberAlone, OnlyANumberWithSpacesAroundIt) {
  struct Case {
    const char* text;
    bool alone;
  } cases[] = {
      {"12", true},         {" 3 ", true},          {"+1", true},       {"-5", true},
      {"0.5", true},        {"1e3", true},          {"  007   ", true}, {"17 Bruton St.", false},
      {" 3 MILLER", false}, {"1st Baptist", false}, {"12 34", false},   {"MILLER 2", false},
      {"", false},          {"   ", false},         {"-", false},       {"12\t", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isNumberAlone(c.text), c.alone) << '"' << c.text << '"';
}

TEST(PrintedNumber, HasSignPositionAndTrailingSpace) {
  EXPECT_EQ(printedNumber(12), " 12 ");
  EXPECT_EQ(printedNumber(-3), "-3 ");
  EXPECT_EQ(printedNumber(0), " 0 ");
  EXPECT_EQ(numberWithSignPosition(12), " 12");
  EXPECT_EQ(numberWithSignPosition(-3), "-3");
  EXPECT_EQ(numberWithSignPosition(0), " 0");
  EXPECT_EQ(numberDigits(40000), "40000");
  EXPECT_EQ(numberWithSignPosition(9007199254740991.0), " 9007199254740991");
  EXPECT_EQ(numberWithSignPosition(1048575), " 1048575");
  // The fraction is cut off towards zero, not rounded, so -2.5 keeps its sign and shows 2.
  EXPECT_EQ(numberWithSignPosition(-2.5), "-2");
  EXPECT_EQ(numberDigits(-3), "3");
}

// Written over a line that held a longer or a shorter text before, the
// number replaces all of it.
TEST(PrintedNumber, AssignedOverALineReplacesWhatItHeld) {
  // Longer than every result below, so characters left behind by an incomplete overwrite would
  // show up in the comparison.
  std::string line = "  an earlier line, longer than any number";
  for (double value : {12.0, -3.0, 0.0, 1048575.0, 9007199254740991.0, -2.5, 1e20}) {
    assignNumberWithSignPosition(value, line);
    EXPECT_EQ(line, numberWithSignPosition(value)) << value;
  }
  assignNumberWithSignPosition(7, line);
  EXPECT_EQ(line, " 7");
}

TEST(PrintedNumber, DigitsOfEveryWholePartWithoutExponent) {
  struct Case {
    double value;
    const char* digits;
  };
  // The two values around 2^63 stand on either side of the switch in writeDigits from the integer
  // conversion to the floating-point one.
  const Case cases[] = {
      {2.7, "2"},
      {-3.9, "3"},
      {9223372036854774784.0, "9223372036854774784"},  // the largest double below 2^63
      {9223372036854775808.0, "9223372036854775808"},  // 2^63
      {1e20, "100000000000000000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberDigits(c.value), c.digits) << c.value;
  // Only the length is compared: the double nearest to 1e300 is not exactly a 1 followed by 300
  // zeros.
  EXPECT_EQ(numberDigits(1e300).size(), 301u);
}

}  // namespace
}  // namespace trevol
