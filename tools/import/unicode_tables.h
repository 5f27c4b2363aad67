#pragma once
// Character tables for turning GEDCOM text into code page 437.

#include <array>

namespace trevol::gedcom {

struct Decomposition {
  char32_t letter;
  char32_t base;
  char32_t mark;
};

extern const std::array<char32_t, 128> kCp437Upper;
extern const std::array<char32_t, 32> kWindows1252Controls;
extern const std::array<Decomposition, 497> kLatinDecompositions;

}  // namespace trevol::gedcom
