// Names that match in any case: the letters fold, nothing else does (the
// brackets and signs that sit 32 apart from letters, the code page's
// accented letters).

#include "platform/file_name_case.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace trevol {
namespace {

struct NameCase {
  std::string_view one;
  std::string_view other;
  bool same;
};

TEST(FileNameCase, OnlyTheLettersAToZFold) {
  for (const NameCase& c : {
           NameCase{"indiv2.dat", "indiv2.dat", true},
           NameCase{"INDIV2.DAT", "indiv2.dat", true},
           NameCase{"Trevol.Idx", "tREVOL.iDX", true},
           NameCase{"", "", true},
           NameCase{"trevol.idx", "trevol.id", false},
           NameCase{"trevol.id", "trevol.idx", false},
           NameCase{"marr2.dat", "name2.dat", false},
           NameCase{"a[b]", "A{B}", false},
           NameCase{"@^", "`~", false},
           NameCase{"_", "\x7f", false},
           NameCase{"\x82t\x82", "\x90t\x90", false},
           NameCase{"\xe9t\xe9", "\xc9t\xc9", false},
       }) {
    SCOPED_TRACE(std::string(c.one) + " / " + std::string(c.other));
    EXPECT_EQ(sameNameInAnyCase(c.one, c.other), c.same);
    EXPECT_EQ(sameNameInAnyCase(c.other, c.one), c.same);
  }
}

}  // namespace
}  // namespace trevol
