// TREVOL: the program. Sets up the terminal, the files, the printer port
// and the error handler, runs the session and gives the terminal back.

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "core/printer_refusal.h"
#include "core/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/printer.h"
#include "platform/printer_command.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "session/error_handler.h"
#include "session/session.h"

namespace {

constexpr int kUsageExitStatus = 2;
constexpr int kTerminalExitStatus = 1;

void printUsage(std::FILE* out) {
  std::fprintf(out,
               "Usage: trevol [--help | --version]\n"
               "\n"
               "TREVOL reads a PAF 2 genealogy database (indiv2.dat, marr2.dat, name2.dat),\n"
               "builds an Ahnentafel index of a person's ancestors and shows descendant and\n"
               "Ahnentafel charts on the screen, in numbered text files or on a dot-matrix\n"
               "(ESC/P) or laser (PCL) printer. Everything else is asked for on the screen;\n"
               "it needs a terminal of at least 80 columns by 25 rows.\n"
               "\n"
               "Setting:\n"
               "  %s  where charts sent to the printer go, as ESC/P or PCL bytes:\n"
               "                  a device, such as /dev/usb/lp0, takes them as they are\n"
               "                  (unset or empty, the printer is the device %s);\n"
               "                  a file gets them appended, and is made when missing\n"
               "                  (a missing name under /dev/ is a printer not on line);\n"
               "                  \"|command\" is run by /bin/sh once for each chart, with\n"
               "                  the bytes on its standard input: \"|lp -d QUEUE -o raw\",\n"
               "                  or \"|trevol-print | lp\" for PDF pages on any printer.\n",
               trevol::kPrinterVariable, trevol::kDefaultPrinterDevice);
}

// The exit status for the arguments, or nothing when the program runs.
std::optional<int> handleArguments(int argc, char** argv) {
  if (argc == 1) return std::nullopt;
  std::string_view argument = argv[1];
  if (argc == 2 && argument == "--help") {
    printUsage(stdout);
    return 0;
  }
  if (argc == 2 && argument == "--version") {
    std::printf("trevol %s\n", TREVOL_VERSION);
    return 0;
  }
  printUsage(stderr);
  return kUsageExitStatus;
}

// The screens are drawn by moving the cursor: a terminal type that cannot
// (TERM unset or dumb, or a terminfo entry without cursor_address) would
// show escape sequences instead. An entry that is not found is taken to
// be the VT/ANSI terminal that nearly every terminal is.
bool terminfoLacksCursorAddressing(const std::string& name) {
  std::vector<std::string> directories;
  auto add = [&directories](const char* value, const char* suffix = "") {
    if (value != nullptr && *value != '\0') directories.push_back(std::string(value) + suffix);
  };
  add(std::getenv("TERMINFO"));
  add(std::getenv("HOME"), "/.terminfo");
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::string dirs = list;
    for (std::size_t at = 0, colon; at <= dirs.size(); at = colon + 1) {
      colon = std::min(dirs.find(':', at), dirs.size());
      add(dirs.substr(at, colon - at).c_str());
    }
  }
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) add(dir);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& dir : directories) {
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)}) {
      std::ifstream in(dir + "/" + sub + "/" + name, std::ios::binary);
      std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (entry.size() < 12) continue;
      auto field = [&entry](std::size_t at) {
        return at + 1 < entry.size() ? static_cast<int>(static_cast<unsigned char>(entry[at]) |
                                                        static_cast<unsigned char>(entry[at + 1]) << 8)
                                     : -1;
      };
      int magic = field(0);
      if (magic != 0432 && magic != 01036) continue;
      constexpr int kCursorAddress = 10;  // the string capability's number
      std::size_t at = 12 + field(2) + field(4);
      at += at % 2 + static_cast<std::size_t>(field(6)) * (magic == 01036 ? 4 : 2);
      int offset = field(8) > kCursorAddress ? field(at + 2 * kCursorAddress) : 0xffff;
      return offset == 0xffff || offset == 0xfffe;  // absent or cancelled
    }
  }
  return false;
}

// Why the terminal type cannot show the program, or nothing.
std::optional<std::string> unusableTerminalType() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "needs a terminal with cursor addressing; TERM is not set";
  std::string name = term;
  if (name == "dumb" || (name.find('/') == std::string::npos && terminfoLacksCursorAddressing(name))) {
    return "needs a terminal with cursor addressing; TERM=" + name + " has none";
  }
  return std::nullopt;
}

// Whatever ends the program unexpectedly, the terminal is given back first.
[[noreturn]] void endAfterUnexpectedException() {
  trevol::TerminalBackend::restoreTerminal();
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "trevol: internal error: %s\n", error.what());
    }
  }
  std::abort();
}

// A fatal signal ends the program without its destructors; a printer
// command it started is killed first, and the terminal given back.
void killPrinterCommandOnFatalSignals() {
  trevol::addSignalHook(trevol::killPrinterCommandNow);
  trevol::runSignalHooksOnFatalSignals();
}

// The environment the printer is set up from, read once here.
std::string environmentValue(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : std::string(otherwise);
}

trevol::PrinterCommandLimits printerCommandLimits() {
  trevol::PrinterCommandLimits limits;
  limits.temporaryDirectory = environmentValue("TMPDIR", "/tmp");
  return limits;
}

trevol::ProgramExit runToEnd(trevol::SessionContext& context, trevol::RunSettings& settings) {
  try {
    return trevol::runSession(context, settings);
  } catch (const trevol::ProgramExit& exit) {
    return exit;
  }
}

int runProgram() {
  // The printer may be a pipe to a command that ends early; its failure is
  // reported as a printer fault, not by a signal.
  ::signal(SIGPIPE, SIG_IGN);
  // A write past the file-size limit (ulimit -f) fails with EFBIG and is
  // reported as a full disk, instead of ending the program in the middle of
  // a record.
  ::signal(SIGXFSZ, SIG_IGN);
  std::set_terminate(endAfterUnexpectedException);
  killPrinterCommandOnFatalSignals();
  trevol::TerminalBackend terminal;
  trevol::Console console(terminal);
  trevol::FileSystem files;
  trevol::RunSettings settings;
  // While the printer waits for its command, the screen is kept up and an
  // interrupt ends the program (the printer then ends the command). The
  // printer is never one of the run's own files.
  trevol::DevicePrinter printer(
      environmentValue(trevol::kPrinterVariable, trevol::kDefaultPrinterDevice), printerCommandLimits(),
      [&console] { console.showNow(); },
      [&files, &settings](const std::string& path, const trevol::FileStatus& device) {
        return printerRefusalReason(files, settings, path, device);
      });
  trevol::ErrorHandler errors(console, files, printer, settings);
  trevol::SessionContext context{console, files, printer, errors, settings};
  trevol::ProgramExit end = runToEnd(context, settings);
  terminal.finish(console.screen(), end.screen);
  return end.status;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = handleArguments(argc, argv)) return *status;
  if (std::optional<std::string> unusable = unusableTerminalType()) {
    std::fprintf(stderr, "trevol: %s\n", unusable->c_str());
    return kTerminalExitStatus;
  }
  try {
    return runProgram();
  } catch (const trevol::TerminalUnusable& unusable) {
    std::fprintf(stderr, "trevol: %s\n", unusable.what());
    return kTerminalExitStatus;
  }
}
