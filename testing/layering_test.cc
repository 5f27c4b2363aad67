// The program's folders form layers that only point down: a file may
// include its own folder and the folders below it, never one above, and
// never a folder of its own layer. Tests, test support, the tools, the
// benchmarks and the fuzzers stand outside the layers and may include
// anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first. Folders of one layer know nothing of each other.
const std::map<std::string, int> kLayerOf = {
    {"platform", 0}, {"core", 1}, {"paf", 2}, {"index", 3}, {"lists", 3}, {"search", 3}, {"charts", 4}, {"session", 5},
};
constexpr int kMainLayer = 6;

struct Include {
  std::string file;  // relative to the source root
  int line;
  std::string target;
};

bool isTestCode(const fs::path& file) {
  std::string name = file.filename().string();
  return name.find("_test.") != std::string::npos || name.find("_test_support.") != std::string::npos;
}

// The project's own includes ("folder/name.h") of one file.
std::vector<Include> includesOf(const fs::path& root, const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch match;
    if (std::regex_search(text, match, kInclude)) {
      found.push_back({fs::relative(file, root).string(), line, match[1]});
    }
  }
  return found;
}

std::vector<fs::path> programFiles(const fs::path& root) {
  std::vector<fs::path> files{root / "main.cc"};
  for (const auto& [folder, layer] : kLayerOf) {
    for (const auto& entry : fs::directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      bool source = path.extension() == ".cc" || path.extension() == ".h";
      if (source && !isTestCode(path)) files.push_back(path);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.find('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// What is wrong with one include, or nothing.
std::optional<std::string> violation(const Include& include) {
  std::string from = folderOf(include.file);
  std::string to = folderOf(include.target);
  int fromLayer = from.empty() ? kMainLayer : kLayerOf.at(from);
  auto target = kLayerOf.find(to);
  std::string where = include.file + ":" + std::to_string(include.line) + " includes \"" + include.target + "\"";
  if (target == kLayerOf.end()) return where + ", which is not part of the program";
  if (from == to) return std::nullopt;
  if (target->second > fromLayer) return where + ", a layer above " + from;
  if (target->second == fromLayer) return where + ", a folder of its own layer";
  return std::nullopt;
}

std::vector<std::string> violationsIn(const fs::path& root) {
  std::vector<std::string> problems;
  for (const fs::path& file : programFiles(root)) {
    for (const Include& include : includesOf(root, file)) {
      if (std::optional<std::string> problem = violation(include)) problems.push_back(*problem);
    }
  }
  return problems;
}

// Folder-to-folder edges, to find a cycle even among folders whose layers
// were placed wrongly in the table above.
bool hasCycle(const std::map<std::string, std::set<std::string>>& edges, const std::string& start,
              std::set<std::string>& onPath, std::set<std::string>& done) {
  if (done.count(start) != 0) return false;
  if (!onPath.insert(start).second) return true;
  auto next = edges.find(start);
  if (next != edges.end()) {
    for (const std::string& to : next->second) {
      if (hasCycle(edges, to, onPath, done)) return true;
    }
  }
  onPath.erase(start);
  done.insert(start);
  return false;
}

TEST(LayeringTest, NoProgramFileIncludesAFolderAboveItsOwnOrBesideIt) {
  fs::path root = TREVOL_SOURCE_DIR;
  std::vector<std::string> problems = violationsIn(root);
  std::string report;
  for (const std::string& problem : problems) report += "\n  " + problem;
  EXPECT_TRUE(problems.empty()) << "includes against the layers:" << report;
}

TEST(LayeringTest, TheFoldersFormNoCycle) {
  fs::path root = TREVOL_SOURCE_DIR;
  std::map<std::string, std::set<std::string>> edges;
  for (const fs::path& file : programFiles(root)) {
    for (const Include& include : includesOf(root, file)) {
      std::string from = folderOf(include.file);
      std::string to = folderOf(include.target);
      if (!from.empty() && from != to) edges[from].insert(to);
    }
  }
  std::set<std::string> onPath;
  std::set<std::string> done;
  for (const auto& [folder, targets] : edges) {
    EXPECT_FALSE(hasCycle(edges, folder, onPath, done))
        << "the folders include each other in a cycle through " << folder;
  }
}

// The check itself: an upward include, a sideways one and one outside the
// program are each named with the file, the line and the include.
TEST(LayeringTest, NamesTheFileAndTheIncludeOfEachKindOfViolation) {
  struct Case {
    Include include;
    std::string expected;  // empty: allowed
  };
  const Case cases[] = {
      {{"paf/names.cc", 3, "core/numbers.h"}, ""},
      {{"main.cc", 9, "session/session.h"}, ""},
      {{"charts/person_entry.cc", 4, "charts/person_entry.h"}, ""},
      {{"paf/names.cc", 5, "charts/chart_output.h"},
       "paf/names.cc:5 includes \"charts/chart_output.h\", a layer above paf"},
      {{"platform/terminal.h", 24, "session/program_exit.h"},
       "platform/terminal.h:24 includes \"session/program_exit.h\", a layer above platform"},
      {{"index/index_builder.cc", 7, "search/search_screen.h"},
       "index/index_builder.cc:7 includes \"search/search_screen.h\", a folder of its own layer"},
      {{"charts/person_entry.cc", 2, "testing/raw_records.h"},
       "charts/person_entry.cc:2 includes \"testing/raw_records.h\", which is not part of the program"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> problem = violation(c.include);
    EXPECT_EQ(problem.value_or(""), c.expected) << c.include.file << " -> " << c.include.target;
  }
}

}  // namespace
