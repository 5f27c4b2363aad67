// trevol-chart on a fuzzed command line and database. Checked: the exit
// status is 0, 1 or 2; status 2 says one line and the usage, status 1 one
// line; the PAF files and the index are never changed and nothing else
// appears in their directory; no temporary file stays beside the outputs
// or in TMPDIR, and a failed chart leaves no output at all.
//
// Input: the arguments after the PAF directory, one a line; then
// indiv2.dat, marr2.dat, name2.dat and trevol.idx, split at the file
// separator. Every file an argument names is put in an output directory of
// the target's own, and a printer command is never run.

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "testing/temp_dir.h"
#include "tools/chart/chart_command.h"

namespace {

using namespace trevol;

bool takesFile(const std::string& option) {
  return option == "--file" || option == "--printer-to" || option == "--pdf";
}

// The arguments of the input's first piece, with the directory first and
// every named file in `out`.
std::vector<std::string> argumentsOf(std::string_view text, const std::string& paf, const std::string& out) {
  std::vector<std::string> arguments{paf};
  std::istringstream lines{std::string(text)};
  int named = 0;
  bool fileNext = false;
  bool listKindNext = false;
  for (std::string line; std::getline(lines, line);) {
    if (fileNext && line != "-") {
      line = out + "/output" + std::to_string(named++);
    } else if (listKindNext) {
      arguments.push_back(line);
      line = out + "/output" + std::to_string(named++);
    }
    fileNext = takesFile(line);
    listKindNext = line == "--list";
    arguments.push_back(line);
  }
  return arguments;
}

std::size_t lineCount(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += c == '\n';
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> pieces = fuzz::splitInput({data, size}, 1 + fuzz::kDatabaseFiles.size());
  if (pieces.empty()) return 0;
  testing::TempDir paf;
  testing::TempDir out;
  testing::TempDir tmp;
  fuzz::writeDatabase(paf.path(), {pieces.begin() + 1, pieces.end()});
  auto before = fuzz::directoryContents(paf.path());
  ::setenv("TMPDIR", tmp.path().c_str(), 1);

  std::ostringstream output;
  std::ostringstream errors;
  int status = chart_command::runChartCommand(argumentsOf(pieces[0], paf.path(), out.path()), output, errors);
  ::unsetenv("TMPDIR");

  if (status < 0 || status > 2) fuzz::violated("exit status " + std::to_string(status));
  if (status == chart_command::kUsageError && lineCount(errors.str()) < 2) fuzz::violated("no usage: " + errors.str());
  if (status == chart_command::kChartFailed && lineCount(errors.str()) != 1) {
    fuzz::violated("not one line: " + errors.str());
  }
  if (status != 0 && !fuzz::directoryContents(out.path()).empty()) fuzz::violated("a failed chart left an output");
  for (const auto& [name, bytes] : fuzz::directoryContents(out.path())) {
    if (!name.starts_with("output")) fuzz::violated("left in the output directory: " + name);
  }
  if (fuzz::directoryContents(paf.path()) != before) fuzz::violated("the PAF directory changed");
  if (!fuzz::directoryContents(tmp.path()).empty()) fuzz::violated("left in TMPDIR");
  return 0;
}
