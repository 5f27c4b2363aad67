// The number value of typed or stored text (highest RIN headers, name
// texts, typed RINs) and the printed forms of any value it gives.

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "session/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trevol;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double value = numberValue(text);
  if (!std::isfinite(value)) fuzz::violated("number value not finite");
  std::string printed = printedNumber(value);
  std::string number = numberText(value);
  if (printed != number + " ") fuzz::violated("printed number is not the number text and a space");
  if (number.size() < 2 || (number[0] != ' ' && number[0] != '-')) fuzz::violated("no sign position");
  if (digitsText(value).empty()) fuzz::violated("no digits");
  return 0;
}
