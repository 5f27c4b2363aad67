/*
 * Compares two names byte by byte with A to Z folded; the sizes are compared first because
 * std::equal would read past a shorter second name.
 */
#include "platform/file_name_case.h"

#include <algorithm>

namespace trevol {
namespace {

char foldedLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool sameNameInAnyCase(std::string_view one, std::string_view other) {
  return one.size() == other.size() && std::equal(one.begin(), one.end(), other.begin(),
                                                  [](char a, char b) { return foldedLetter(a) == foldedLetter(b); });
}

}  // namespace trevol
