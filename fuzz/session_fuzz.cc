// A whole session on a fuzzed database: the directory, the index (reused or
// built), an Ahnentafel chart to disk and printer with a text RIN list,
// then a descendant chart found by name to disk and printer with a focus
// file. Whatever the files hold, the session ends at a screen waiting for
// the user, at the error handler's Abort, or at the program's end; it never
// crashes or hangs, never changes the PAF files, and writes nothing but
// the index and numbered output files of the PAF directory.
//
// Input: one byte of choices (bit 0: reuse an existing index; bit 1: the
// printer fails its first two writes, as when it is off line), then
// indiv2.dat, marr2.dat, name2.dat and trevol.idx split at the file
// separator; a file without its piece is missing.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <string_view>

#include "core/context.h"
#include "fuzz/fuzz_input.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "session/error_handler.h"
#include "session/session.h"
#include "testing/captured_printer.h"
#include "testing/temp_dir.h"

namespace {

using namespace trevol;

// Ends a run whose script is used up: the session waits for a key the
// script does not give, which is a screen waiting for its user.
struct ScriptEnded {};

class KeyScript final : public ConsoleBackend {
 public:
  Key waitKey(const ScreenModel&) override {
    if (keys_.empty()) throw ScriptEnded{};
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void screenChanged(const ScreenModel&) override {}

  KeyScript& press(std::string_view keys) {
    for (char ch : keys) keys_.push_back(Key::character(static_cast<unsigned char>(ch)));
    return *this;
  }
  KeyScript& typeLine(std::string_view line) {
    press(line);
    keys_.push_back(Key::character(kEnterKey));
    return *this;
  }

 private:
  std::deque<Key> keys_;
};

enum class IndexChoice { Reuse, Build };
enum class PrinterState { Ready, FailsFirstWrites };

void writeScript(KeyScript& script, const std::string& directory, bool indexGiven, IndexChoice choice) {
  script.typeLine(directory);
  if (indexGiven) script.press(choice == IndexChoice::Reuse ? "E" : "C");
  if (!indexGiven || choice == IndexChoice::Build) script.typeLine("1").typeLine("6");
  // Ahnentafel chart with RINs, a text RIN list, to printer and disk. The
  // R after each printer type answers the error handler when the printer
  // fails (Retry); otherwise it begins the chart's name or title.
  script.press("AYYT").typeLine("").press("BDR").typeLine("");
  // The same database again, the index reused; a descendant chart with a
  // focus file: the ancestor found by name (the second candidate), the
  // descendant by RIN.
  script.press("SE").press("DYYF");
  script.typeLine("").typeLine("SMITH").typeLine("").press("NCY");
  script.typeLine("1").press("Y");
  script.typeLine("FUZZ").press("BLR").typeLine("TITLE").press(" ");
  // Without a further line of descent the end-of-run menu takes Q and K
  // at once; with one, N answers its question first.
  script.press("QKNQK");
}

bool isOwnOutputFile(const std::string& name) {
  static const std::regex kNumbered("(DESDAT|AHNTAF|DECLST|AHNLST|IFOCUS)[0-9]{2,}\\.DAT");
  return name == "trevol.idx" || std::regex_match(name, kNumbered);
}

void checkFilesAfterSession(const testing::TempDir& outer, const std::string& pafDirectory,
                            const std::map<std::string, std::string>& pafFilesBefore) {
  std::map<std::string, std::string> after = fuzz::directoryContents(pafDirectory);
  for (const auto& [name, bytes] : pafFilesBefore) {
    auto kept = after.find(name);
    if (kept == after.end() || kept->second != bytes) fuzz::violated("the session changed " + name);
  }
  for (const auto& [name, bytes] : after) {
    if (!pafFilesBefore.contains(name) && !isOwnOutputFile(name)) fuzz::violated("the session wrote " + name);
  }
  std::map<std::string, std::string> beside = fuzz::directoryContents(outer.path());
  if (!beside.empty()) fuzz::violated("the session wrote " + beside.begin()->first + " outside its directory");
}

void runSessionOn(const std::string& pafDirectory, bool indexGiven, IndexChoice choice, PrinterState state) {
  KeyScript script;
  writeScript(script, pafDirectory + "/", indexGiven, choice);
  Console console(script);
  FileSystem files;
  testing::CapturedPrinter printer;
  if (state == PrinterState::FailsFirstWrites) printer.failNextWrites(2);
  RunSettings settings;
  ErrorHandler errors(console, files, printer, settings);
  SessionContext context{console, files, printer, errors, settings};
  try {
    runSession(context, settings);
  } catch (const ProgramExit&) {
    // The error handler's Abort: the program ends here, as in main.
  } catch (const ScriptEnded&) {
    // Waiting at a screen for a key the script does not give; files may
    // be open there.
    files.closeAll();
    return;
  }
  if (files.openCount() != 0) fuzz::violated("the program ended with files open");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  IndexChoice choice = (data[0] & 1) != 0 ? IndexChoice::Reuse : IndexChoice::Build;
  PrinterState state = (data[0] & 2) != 0 ? PrinterState::FailsFirstWrites : PrinterState::Ready;
  std::vector<std::string_view> pieces = fuzz::splitInput({data + 1, size - 1}, 4);
  testing::TempDir outer;
  std::string pafDirectory = outer.file("paf");
  std::filesystem::create_directory(pafDirectory);
  fuzz::writeDatabase(pafDirectory, pieces);
  std::map<std::string, std::string> pafFilesBefore = fuzz::directoryContents(pafDirectory);
  pafFilesBefore.erase("trevol.idx");
  bool indexGiven = pieces.size() > 3;
  runSessionOn(pafDirectory, indexGiven, choice, state);
  checkFilesAfterSession(outer, pafDirectory, pafFilesBefore);
  return 0;
}
