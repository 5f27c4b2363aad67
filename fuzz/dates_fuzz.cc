// The date decoder on every byte string, of the stored length and of any
// other length.

#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_input.h"
#include "paf/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace trevol;
  std::span<const std::uint8_t> bytes(data, size);
  std::string text = decodePafDate(bytes);
  if (!text.empty() && text[0] != ' ') fuzz::violated("date text without its leading space");
  if (size == 0 && !text.empty()) fuzz::violated("an empty byte string gave a date");
  // Inputs of one to three bytes get only the leading-space check; from four bytes on, the year is
  // also compared.
  if (size >= 4) {
    // The year is the top 12 bits, high byte first: 0x79 0xE0 gives 121 * 16 + 14 = 1950.
    int year = data[0] * 16 + (data[1] >> 4);
    bool noDate = year == 0 || year > static_cast<int>(kLastShownYear);
    if (noDate != text.empty()) fuzz::violated("year " + std::to_string(year) + " gave '" + text + "'");
    // This finds the digits anywhere in the text, so their position is not checked.
    if (!noDate && text.find(std::to_string(year)) == std::string::npos) fuzz::violated("year missing");
  }
  return 0;
}
