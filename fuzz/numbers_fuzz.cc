// The number value of typed or stored text (highest RIN headers, name
// texts, typed RINs) and the printed forms of any value it gives; and the
// printed forms of any double at all (the first 8 bytes taken as one, as an
// index stores its numbers): NaN, infinities, huge and tiny values.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/numbers.h"
#include "fuzz/fuzz_input.h"

namespace {

void checkPrintedForms(double value) {
  using namespace trevol;
  std::string printed = printedNumber(value);
  std::string number = numberWithSignPosition(value);
  if (printed != number + " ") fuzz::violated("printed number is not the number with its sign position and a space");
  if (number.size() < 2 || (number[0] != ' ' && number[0] != '-')) fuzz::violated("no sign position");
  if (numberDigits(value).empty()) fuzz::violated("no digits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double value = trevol::numberValue(text);
  if (!std::isfinite(value)) trevol::fuzz::violated("number value not finite");
  checkPrintedForms(value);
  if (size >= sizeof(double)) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    checkPrintedForms(std::bit_cast<double>(bits));
  }
  return 0;
}
