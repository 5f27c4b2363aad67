#include "tools/print/print_command.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_replacement.h"
#include "platform/signals.h"
#include "tools/output_directory_text.h"
#include "tools/print/numbered_output.h"
#include "tools/print/paper.h"
#include "tools/print/pdf_destination.h"
#include "tools/print/pdf_pages.h"
#include "tools/print/print_stream.h"

namespace trevol::print {

namespace {

constexpr std::string_view kUsage =
    "Usage: trevol-print [-o FILE.pdf] [--paper letter|a4] [--cut] [--title TITLE]\n"
    "       trevol-print --help | --version\n"
    "\n"
    "Reads on standard input the bytes that a TREVOL chart sends to a dot-matrix\n"
    "(ESC/P) or laser (PCL) printer and writes them as PDF pages, laid out as that\n"
    "printer prints them: to FILE.pdf, or to standard output when it is not a\n"
    "terminal.\n"
    "  -o FILE.pdf         the PDF file to write; it is replaced only once the new\n"
    "                      PDF is whole, and kept as it was when that fails; a run\n"
    "                      of # in its name is a number, the first whose file does\n"
    "                      not exist (chart-##.pdf: chart-00.pdf, chart-01.pdf, ...);\n"
    "                      - is standard output\n"
    "  --paper letter|a4   the paper size; without it the system's (PAPERSIZE,\n"
    "                      /etc/papersize, LC_PAPER), letter when none says\n"
    "  --cut               cut lines at the right edge of the paper, as the printer\n"
    "                      does; without it a page whose longest line passes the\n"
    "                      edge is drawn narrower, so that every character is kept\n"
    "  --title TITLE       the PDF's title, where TREVOL_CHART_TITLE gives none\n"
    "  -h, --help          this text\n"
    "  --version           the version\n"
    "Examples:\n"
    "  TREVOL_PRINTER='|trevol-print -o chart-##.pdf' trevol\n"
    "  TREVOL_PRINTER='|trevol-print | lp' trevol\n"
    "  trevol-print < printout.prn > chart.pdf\n";

constexpr std::size_t kReadChunk = 64 * 1024;

struct Options {
  // Empty for standard output.
  std::string outputFile;
  std::string title;
  std::optional<Paper> paper;
  LongLines longLines = LongLines::Narrowed;
  bool help = false;
  bool version = false;
};

void say(std::FILE* errors, const std::string& message) { std::fprintf(errors, "trevol-print: %s\n", message.c_str()); }

// The options, or nothing after a message on what is wrong.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::FILE* errors) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> value;
    std::string_view name = arg;
    if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
      name = arg.substr(0, arg.find('='));
      value = arg.substr(arg.find('=') + 1);
    } else if (arg.starts_with("-o") && arg.size() > 2) {
      name = "-o";
      value = arg.substr(2);
    }
    if (!value && (name == "-h" || name == "--help")) {
      options.help = true;
      continue;
    }
    if (!value && name == "--version") {
      options.version = true;
      continue;
    }
    if (!value && name == "--cut") {
      options.longLines = LongLines::Cut;
      continue;
    }
    if (name != "-o" && name != "--output" && name != "--paper" && name != "--title") {
      say(errors, "unknown option " + std::string(arg));
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= argc) {
        say(errors, std::string(name) + " needs a value");
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (name == "--title") {
      options.title = *value;
    } else if (name == "--paper") {
      options.paper = paperNamed(*value);
      if (!options.paper) {
        say(errors, "unknown paper " + std::string(*value) + " (letter or a4)");
        return std::nullopt;
      }
    } else if (value->empty()) {
      say(errors, "-o needs a file name");
      return std::nullopt;
    } else {
      options.outputFile = *value == "-" ? std::string() : std::string(*value);
    }
  }
  return options;
}

// The title of the PDF: the chart's own, which the program gives its
// printer command in TREVOL_CHART_TITLE, or else the one --title gives
// (bytes collected outside a session).
std::string chartTitle(const Options& options) {
  const char* fromSession = std::getenv("TREVOL_CHART_TITLE");
  return fromSession != nullptr && fromSession[0] != '\0' ? std::string(fromSession) : options.title;
}

// Puts the PDF in place. A numbered name's claim is given up first, with
// the ending signals held until the PDF has the name, so that a signal
// neither removes the finished PDF nor leaves the empty claim.
bool commitUnderTheClaim(PdfDestination& destination, std::optional<NumberedOutput>& numbered) {
  EndingSignalsHeld held;
  if (numbered) numbered->unwatch();
  if (!destination.commit()) return false;
  if (numbered) numbered->keep();
  return true;
}

// Reads the whole input through the interpreter, the bytes taken as they
// come (a pipe from the program is not waited on to fill a buffer); false
// on a read error, with errno set.
bool interpretInput(std::FILE* input, PrintStreamInterpreter& interpreter) {
  std::string buffer(kReadChunk, '\0');
  int fd = ::fileno(input);
  for (;;) {
    ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int error = errno;
      interpreter.finish();
      errno = error;
      return false;
    }
    if (got == 0) break;
    interpreter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  interpreter.finish();
  return true;
}

// Why no number of the name could be claimed: all are taken, or its
// directory is at fault, or the name itself.
std::string numberedNameFault(const std::string& pattern, int error) {
  if (error == EEXIST) return "cannot write " + pattern + ": every number of the name is taken";
  std::string fault = outputDirectoryFault(pattern, directoryPartOf(pattern), error);
  if (!fault.empty()) return fault + "; no PDF written";
  return "cannot write " + pattern + ": " + std::strerror(error);
}

void reportLeftOff(std::FILE* errors, const PrintStreamInterpreter& interpreter) {
  if (interpreter.leftOffCount() == 0) return;
  say(errors, "left off " + std::to_string(interpreter.leftOffCount()) + " character(s) past what a page holds (" +
                  std::to_string(kMostCharactersOnPage) + " in " + std::to_string(kMostRunsOnPage) +
                  " runs), the first on page " + std::to_string(interpreter.firstPageLeftOff()));
}

}  // namespace

int runPrintCommand(int argc, const char* const* argv, std::FILE* input, std::FILE* output, std::FILE* errors) {
  // A write past the file-size limit (ulimit -f) or to a reader that has
  // gone fails and is reported, instead of ending the command unseen; an
  // ending signal removes the temporary file of the PDF.
  endCompanionOnSignals();
  ::signal(SIGPIPE, SIG_IGN);
  std::optional<Options> options = parseOptions(argc, argv, errors);
  if (!options) {
    std::fputs(kUsage.data(), errors);
    return kUsageError;
  }
  if (options->help) {
    std::fputs(kUsage.data(), output);
    return kPrinted;
  }
  if (options->version) {
    std::fputs("trevol-print " TREVOL_VERSION "\n", output);
    return kPrinted;
  }
  if (options->outputFile.empty() && ::isatty(::fileno(output)) == 1) {
    say(errors,
        "standard output is a terminal: name a file with -o FILE.pdf, or send the output on (> FILE.pdf, | lp)");
    return kUsageError;
  }
  std::string family = matchedFontFamily();
  if (family != kPrintFontFamily) {
    say(errors, std::string(kPrintFontFamily) + " was not found (apt-get install fonts-dejavu-core); drawing in " +
                    (family.empty() ? std::string("the default font") : family) + " instead");
  }

  // A numbered -o name draws the next free number before anything is
  // written; the number is given back when no PDF takes it.
  bool numberedName = isNumberedPattern(options->outputFile);
  std::optional<NumberedOutput> numbered =
      numberedName ? NumberedOutput::claim(options->outputFile) : std::optional<NumberedOutput>();
  if (numberedName) {
    if (!numbered) {
      say(errors, numberedNameFault(options->outputFile, errno));
      return kNotPrinted;
    }
    options->outputFile = numbered->name();
  }

  Paper paper = options->paper ? *options->paper : systemPaper().paper;
  PdfDestination destination(posixDisk(), options->outputFile, output);
  PdfPages pages(
      [&destination](const unsigned char* data, unsigned int length) { return destination.write(data, length); },
      {.title = chartTitle(*options), .creator = "trevol-print " TREVOL_VERSION});
  PrintStreamInterpreter interpreter(paper, pages, options->longLines);
  bool readAll = interpretInput(input, interpreter);
  int readError = errno;
  if (interpreter.skippedCount() > 0) {
    say(errors, "skipped " + std::to_string(interpreter.skippedCount()) +
                    " byte sequence(s) that are no printer command it knows; the first: " + interpreter.firstSkipped());
  }
  reportLeftOff(errors, interpreter);
  if (!readAll) {
    say(errors, std::string("standard input: ") + std::strerror(readError) + "; no PDF written");
    return kNotPrinted;
  }
  if (interpreter.pageCount() == 0) {
    say(errors, "nothing to print: the input holds no printed character; no PDF written");
    return kNotPrinted;
  }
  bool made = pages.finish();
  if (made && commitUnderTheClaim(destination, numbered)) return kPrinted;
  say(errors, destination.ok() ? std::string("the PDF could not be made") : destination.error());
  return kNotPrinted;
}

}  // namespace trevol::print
