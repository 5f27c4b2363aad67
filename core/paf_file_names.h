#pragma once
// The names of the three files of a PAF 2 database within its directory:
// the one place they are spelled out, for the program, the writer and the
// import.

#include <array>
#include <string_view>

namespace trevol {

inline constexpr std::string_view kIndividualFileName = "indiv2.dat";
inline constexpr std::string_view kFamilyFileName = "marr2.dat";
inline constexpr std::string_view kNameFileName = "name2.dat";
// In the order individuals, families, names.
inline constexpr std::array<std::string_view, 3> kPafFileNames = {kIndividualFileName, kFamilyFileName, kNameFileName};
// The index that TREVOL keeps beside them.
inline constexpr std::string_view kIndexFileName = "trevol.idx";

}  // namespace trevol
