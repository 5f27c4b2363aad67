#pragma once
// What the fuzz targets share: how one fuzz input becomes the files of a
// PAF directory, and how a target reports a property that did not hold.

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace trevol::fuzz {

// Separates the files of one input. The fuzzer inserts and drops it as it
// likes, so inputs with fewer pieces (missing files) come up as often as
// inputs with more.
inline constexpr std::string_view kFileSeparator = "%%FILE%%";

// The files of a database in the order of the pieces of an input.
inline constexpr std::array<std::string_view, 4> kDatabaseFiles = {"indiv2.dat", "marr2.dat", "name2.dat",
                                                                   "trevol.idx"};

// The pieces of the input between separators, at most `count` of them; the
// last one takes the rest of the input, separators included.
std::vector<std::string_view> splitInput(std::span<const std::uint8_t> input, std::size_t count);

// Writes piece i as the database file i into the directory; a file with no
// piece is not written at all (a missing file), an empty piece gives an
// empty file.
void writeDatabase(const std::string& directory, const std::vector<std::string_view>& pieces);

// Every regular file of the directory (not below it) with its bytes.
std::map<std::string, std::string> directoryContents(const std::string& directory);

// Ends the run as a crash: the target found that a property it checks does
// not hold. Both the fuzzer and the replay see it as a failed input.
[[noreturn]] void violated(const std::string& what);

// A failure must carry one of the codes of the error table and a step
// number that names a step.
void checkSoundFailure(const Failure& failure);

}  // namespace trevol::fuzz
