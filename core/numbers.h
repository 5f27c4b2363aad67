#pragma once
// Numbers as the console shows and reads them.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace trevol {

// Generation g of an Ahnentafel holds the numbers 2^(g-1) to 2^g - 1, and a
// double holds every whole number below 2 to the power 53 exactly: an index
// numbers at most 53 generations, every number from 1 to 2^53 - 1.
inline constexpr double kMostGenerations = std::numeric_limits<double>::digits;
inline constexpr double kLargestAhnentafelNumber = 9007199254740991;
static_assert(kLargestAhnentafelNumber ==
              static_cast<double>((std::uint64_t{1} << std::numeric_limits<double>::digits) - 1));

// The number value of a text: leading spaces skipped, then an optional sign
// and the longest prefix that forms a decimal number (digits, an optional
// decimal point, an optional exponent). 0 when the text does not begin with
// a number.
double numberValue(std::string_view text);
// True when the text is a number in the sense of numberValue with nothing
// but spaces before and after it: "12" and " 3 ", not "17 Bruton St.".
bool isNumberAlone(std::string_view text);

// The three forms a number takes in the program's texts. Each shows every
// digit of the whole part, never an exponent; they differ in what stands
// around the digits.
//
// As the console prints a number: the sign position (a space, or "-"), the
// digits and one trailing space. 12 gives " 12 ", -3 gives "-3 ".
std::string printedNumber(double value);
// Without the trailing space, for numbers inside a text: " 12", "-3".
std::string numberWithSignPosition(double value);
// The same written over `line`, which keeps its storage: for lines built
// one after another in a loop.
void assignNumberWithSignPosition(double value, std::string& line);
// The digits alone, without the sign position: "12", and "3" for -3.
std::string numberDigits(double value);

// True when the value is a whole number in [low, high].
// Inline: the charts ask it of every number they print.
inline bool isWholeNumberIn(double value, double low, double high) {
  return value >= low && value <= high && std::trunc(value) == value;
}

}  // namespace trevol
