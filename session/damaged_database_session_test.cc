// Whole sessions on damaged databases, with the program's own index
// builder, search and charts: missing, empty and truncated files, headers
// without a usable highest RIN. Each session ends at a screen of its own or
// through the error handler; none crashes, hangs or touches the PAF files.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/step_numbers.h"
#include "session/error_handler.h"
#include "session/session.h"
#include "testing/expected_rows.h"
#include "testing/raw_records.h"
#include "testing/session_fixture.h"

namespace trevol {
namespace {

namespace raw = testing::raw;
using testing::diagnosticLine;
using testing::trimmedRow;

// Names: link 2 "SMITH" below the root, link 3 "John" above it.
std::string nameFile() {
  return raw::header(kNameRecordLength, " 3") + raw::name(2, "", 3) + raw::name(0, "SMITH", 0) +
         raw::name(0, "John", 0);
}

// The base (RIN 1) and his parents (RINs 2 and 3, family 1), all SMITH.
std::string individualFile(std::string_view highest = "3") {
  return raw::header(kIndividualRecordLength, highest) +
         raw::individual({.surname = 2, .given = 3, .parentsFamily = 1}) +
         raw::individual({.surname = 2, .given = 3, .ownFamily = 1}) +
         raw::individual({.surname = 2, .given = 3, .sex = 'F', .ownFamily = 1});
}

std::string familyFile() { return std::string(kFamilyRecordLength, '\0') + raw::family(2, 3); }

struct Case {
  const char* name;
  // The database files; a file not named is missing, one whose bytes are
  // "{directory}" is a directory of that name.
  std::map<std::string, std::string> files;
  // The keys after the directory: a typed line for each entry that begins
  // with '>', single keys otherwise.
  std::vector<std::string> keys;
  // The start of a row that some screen of the session shows (the error
  // handler's diagnostic line may stand over the rest of a row); {dir}
  // stands for the PAF directory as typed.
  std::string shown;
};

// One session of the program, its own parts included, on a fresh
// directory.
struct SessionRun : testing::SessionFixture {
  explicit SessionRun(const Case& c) {
    for (const auto& [name, bytes] : c.files) dir_.write(name, bytes);
    console_.typeLine(dir_.path());
    for (const std::string& entry : c.keys) {
      if (!entry.empty() && entry[0] == '>') {
        console_.typeLine(entry.substr(1));
      } else {
        console_.press(entry);
      }
    }
  }

  bool someScreenShows(const std::string& row) const {
    for (std::size_t n = 0; n < console_.waitCount(); ++n) {
      const ScreenModel& screen = console_.atWait(n);
      for (int r = 1; r <= kScreenRows; ++r) {
        if (trimmedRow(screen, r).starts_with(row)) return true;
      }
    }
    return false;
  }
};

std::string withDirectory(std::string text, const std::string& directory) {
  std::size_t at = text.find("{dir}");
  if (at != std::string::npos) text.replace(at, 5, directory);
  return text;
}

TEST(HostileSession, EveryDamagedDatabaseEndsAtAScreenOrThroughTheErrorHandler) {
  const std::string individuals = individualFile();
  const Case cases[] = {
      {"missing individual file",
       {{"marr2.dat", familyFile()}, {"name2.dat", nameFile()}},
       {"Q", "K"},
       "              PAF data not found in {dir}/"},
      {"missing family file: the build cannot open it",
       {{"indiv2.dat", individuals}, {"name2.dat", nameFile()}},
       {"A"},
       diagnosticLine(step_number::kBuildOpenFamilies, error_code::kFileNotFound)},
      {"missing name file: the search cannot open it",
       {{"indiv2.dat", individuals}, {"marr2.dat", familyFile()}},
       {">", ">3", "DNN", ">1", "A"},
       diagnosticLine(step_number::kSearchOpenNames, error_code::kFileNotFound)},
      {"empty family and name files: the base alone, found by RIN but not by name",
       {{"indiv2.dat", individuals}, {"marr2.dat", ""}, {"name2.dat", ""}},
       {">", ">5", "DNN", ">", ">SMITH", ">", "S", ">1", "Y", ">1", "Y", "Q", "Q", "K"},
       "                       SMITH,  not found."},
      {"individual file cut inside the base's record: his parents are not read",
       {{"indiv2.dat", individuals.substr(0, 2 * kIndividualRecordLength - 20)},
        {"marr2.dat", familyFile()},
        {"name2.dat", nameFile()}},
       {">", ">5", "DNN", ">2", "Y", ">1", "Y", "Q", "Q", "K"},
       "    is not found in the index."},
      {"individual file of the header alone, whose highest RIN is 0",
       {{"indiv2.dat", raw::header(kIndividualRecordLength, "0")},
        {"marr2.dat", familyFile()},
        {"name2.dat", nameFile()}},
       {">1", ">", ">5", "DNN", ">1", " ", ">", ">SMITH", ">", "Q"},
       "                        RIN must be between 1 and  0"},
      {"a directory in place of the individual file",
       {{"indiv2.dat", "{directory}"}},
       {"Q", "K"},
       diagnosticLine(step_number::kDataFileCheck, error_code::kPathAccessError)},
      {"a directory in place of the index",
       {{"indiv2.dat", individuals},
        {"marr2.dat", familyFile()},
        {"name2.dat", nameFile()},
        {"trevol.idx", "{directory}"}},
       {"A"},
       diagnosticLine(step_number::kIndexCheck, error_code::kPathAccessError)},
      {"an index of five bytes, reused: the Ahnentafel chart lists no one",
       {{"indiv2.dat", individuals},
        {"marr2.dat", familyFile()},
        {"name2.dat", nameFile()},
        {"trevol.idx", "\x01\x02\x03\x04\x05"}},
       {"E", "ANN", "N", ">", "Q", "K"},
       "+++++++++++++++++++++++++++++ Generation  1"},
      {"an index naming RINs past the end of the individual file",
       {{"indiv2.dat", individuals},
        {"marr2.dat", familyFile()},
        {"name2.dat", nameFile()},
        {"trevol.idx", raw::indexRecord(1, 1, 1) + raw::indexRecord(2, 60000, 40000) + raw::indexRecord(3, 3, 1)}},
       {"E", "AYN", "N", ">", "Q", "K"},
       " 2  ________ (60000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionRun run(c);
    for (const auto& [name, bytes] : c.files) {
      if (bytes == "{directory}") {
        std::filesystem::remove(run.dir_.file(name));
        std::filesystem::create_directory(run.dir_.file(name));
      }
    }
    ProgramExit end = runSession(run.context_, run.settings_);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(run.console_.backend().keysLeft(), 0u) << "the session ended early:\n" << run.console_.screen().text();
    std::string expected = withDirectory(c.shown, run.dir_.path());
    EXPECT_TRUE(run.someScreenShows(expected)) << "no screen showed the row\n"
                                               << expected << "\nthe last but one was\n"
                                               << run.console_.atWait(run.console_.waitCount() - 2).text();
    for (const auto& [name, bytes] : c.files) {
      if (bytes == "{directory}") continue;
      EXPECT_EQ(run.dir_.read(name), bytes) << name << " was changed";
    }
  }
}

}  // namespace
}  // namespace trevol
