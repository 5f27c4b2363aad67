// The GEDCOM reader on files too short for its byte-order test: every byte
// read ahead is put back, and nothing past the file is read.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/import/gedcom_reader.h"

namespace trevol::gedcom {
namespace {

TEST(HostileGedcomLines, FilesShorterThanAByteOrderMarkKeepTheirBytes) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}}, {"0", {"0"}}, {"\xEF", {"\xEF"}}, {"\xEF\xBB", {"\xEF\xBB"}}, {"0\n", {"0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("a file of " + std::to_string(c.bytes.size()) + " bytes");
    std::istringstream in(c.bytes);
    LineSource source(in);
    std::vector<std::string> lines;
    while (auto line = source.next()) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace trevol::gedcom
