#pragma once
// Numbers as the console shows and reads them.

#include <string>
#include <string_view>

namespace trevol {

// The number value of a text: leading spaces skipped, then an optional sign
// and the longest prefix that forms a decimal number (digits, an optional
// decimal point, an optional exponent). 0 when the text does not begin with
// a number.
double numberValue(std::string_view text);

// A printed number: the sign position (a space, or "-"), the digits, and
// one trailing space. 12 gives " 12 ", -3 gives "-3 ".
std::string printedNumber(double value);
// The number text of messages and file names: the printed number without
// its trailing space (" 12", "-3").
std::string numberText(double value);
// Appends the number text to `text`: for lines built once per record.
void appendNumberText(std::string& text, double value);
// The digits alone, without the sign position ("12").
std::string digitsText(double value);

// True when the value is a whole number in [low, high].
bool isWholeNumberIn(double value, double low, double high);

}  // namespace trevol
