#pragma once
// The display text of a stored PAF date.

#include <cstdint>
#include <span>
#include <string>

#include "paf/records.h"

namespace trevol {

// The display text of the four stored bytes of a date (b1 first): empty,
// or beginning with a space. An empty byte string gives empty text.
std::string decodePafDate(std::span<const std::uint8_t> bytes);
inline std::string decodePafDate(const PafDate& date) { return decodePafDate(std::span<const std::uint8_t>(date)); }

}  // namespace trevol
