#pragma once
// Byte comparisons of the files the charts write, for tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lists/rin_lists.h"

namespace trevol::testing {

// Shows the first differing byte, so a failure says where the file is wrong.
inline ::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto byteAt = [](const std::string& s, std::size_t i) {
    return i < s.size() ? std::to_string(static_cast<unsigned char>(s[i])) : std::string("end");
  };
  return ::testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << "; first difference at offset " << at << ": " << byteAt(actual, at)
                                       << " instead of " << byteAt(expected, at);
}

// A focus file of that name (the first 41 bytes, padded with spaces) with
// no RIN marked.
inline std::string focusBytes(std::string_view name) {
  std::string bytes(name.substr(0, kFocusNameLength));
  bytes.resize(kFocusNameLength, ' ');
  bytes.append(kFocusFileLength - kFocusNameLength, '\0');
  return bytes;
}

}  // namespace trevol::testing
