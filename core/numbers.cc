#include "core/numbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace trevol {
namespace {

bool isDigit(char ch) { return std::isdigit(static_cast<unsigned char>(ch)) != 0; }

// Length of the longest prefix of `text` that is a decimal number with an
// optional sign, decimal point and exponent; 0 when there is none.
std::size_t numberPrefixLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// The whole part of the largest double has 309 digits.
constexpr std::size_t kMostDigits = 320;

// Writes every digit of the whole part of the value, never an exponent, to
// `out` (room for kMostDigits) and returns the end. Whole numbers that fit
// a 64-bit integer (every Ahnentafel number, RIN and count) take the quick
// integer conversion.
char* writeDigits(char* out, double value) {
  double whole = std::fabs(std::trunc(value));
  // Most numbers fit 32 bits, whose conversion is quicker still.
  if (whole < 0x1p32) return std::to_chars(out, out + kMostDigits, static_cast<std::uint32_t>(whole)).ptr;
  std::to_chars_result written = whole < 0x1p63
                                     ? std::to_chars(out, out + kMostDigits, static_cast<std::uint64_t>(whole))
                                     : std::to_chars(out, out + kMostDigits, whole, std::chars_format::fixed, 0);
  return written.ptr;
}

}  // namespace

double numberValue(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);
  std::size_t length = numberPrefixLength(text);
  if (length == 0) return 0;
  std::string number(text.substr(0, length));
  double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

bool isNumberAlone(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  std::size_t length = numberPrefixLength(text);
  return length > 0 && text.find_first_not_of(' ', length) == std::string_view::npos;
}

std::string numberDigits(double value) {
  char digits[kMostDigits];
  return std::string(digits, writeDigits(digits, value));
}

std::string numberWithSignPosition(double value) {
  char number[1 + kMostDigits];
  number[0] = value < 0 ? '-' : ' ';
  return std::string(number, writeDigits(number + 1, value));
}

void assignNumberWithSignPosition(double value, std::string& line) {
  char number[1 + kMostDigits];
  number[0] = value < 0 ? '-' : ' ';
  line.assign(number, writeDigits(number + 1, value));
}

std::string printedNumber(double value) { return numberWithSignPosition(value) + " "; }

}  // namespace trevol
